/*
 * Connects one unit class to the system's two ways of opening components. AUMethods says which
 * selectors exist and forwards the calls both entries share. AUPlugInFactory hands the system a
 * heap record whose first member is the method table. Its Open builds the unit inside that record,
 * and Lookup maps each selector to a static function that recovers the unit from the record
 * pointer. AUClassicEntry decodes a parameter block per selector and keeps the unit as the
 * instance storage. Open must come before any other call and Close ends the instance; every call
 * in between runs through AUConvertStatus, so an exception comes back as a status.
 */
#pragma once

// The two entry points of a unit class T (derived from AUBase): the version 2 factory, whose
// record carries the unit in its own storage, and the classic component entry. Both open
// under the process-wide instance lock, run the post-construction step, and turn whatever a
// call raises into a status.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

#include "sdk/audiounit/MusicDevice.h"
#include "sdk/audiounit/base/AUBase.h"
#include "sdk/audiounit/base/AUMIDIBase.h"
#include "sdk/audiounit/base/AUStatus.h"
#include "sdk/audiounit/internal/ClassicParameters.h"

// The selector methods shared by both entries.
template <class T> struct AUMethods {
    // True only when T derives from AUMIDIBase. It decides both whether the MIDI selectors are
    // offered and whether the MIDI calls forward to the unit or answer badComponentSelector.
    static constexpr bool kTakesMIDI = std::is_base_of_v<AUMIDIBase, T>;

    // Both the factory's Lookup and the classic can-do query ask this. A selector added here also
    // needs a case in Lookup and in AUClassicEntry's switch, or the query reports it while the
    // call finds no method.
    static bool Offers(SInt16 selector) {
        switch (selector) {
        case kAudioUnitInitializeSelect:
        case kAudioUnitUninitializeSelect:
        case kAudioUnitGetPropertyInfoSelect:
        case kAudioUnitGetPropertySelect:
        case kAudioUnitSetPropertySelect:
        case kAudioUnitAddPropertyListenerSelect:
        case kAudioUnitRemovePropertyListenerSelect:
        case kAudioUnitRemovePropertyListenerWithUserDataSelect:
        case kAudioUnitAddRenderNotifySelect:
        case kAudioUnitRemoveRenderNotifySelect:
        case kAudioUnitGetParameterSelect:
        case kAudioUnitSetParameterSelect:
        case kAudioUnitScheduleParametersSelect:
        case kAudioUnitRenderSelect:
        case kAudioUnitResetSelect:
            return true;
        // These two selectors are offered only to units that take MIDI.
        case kMusicDeviceMIDIEventSelect:
        case kMusicDeviceSysExSelect:
            return kTakesMIDI;
        default:
            return false;
        }
    }

    static OSStatus Initialize(T& unit) { return unit.DoInitialize(); }
    // Reports noErr whatever the cleanup did; an exception from DoCleanup is still turned into a
    // status by the caller's AUConvertStatus.
    static OSStatus Uninitialize(T& unit) {
        unit.DoCleanup();
        return noErr;
    }
    static OSStatus GetPropertyInfo(T& unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                    AudioUnitElement element, UInt32* size, Boolean* writable) {
        return unit.DispatchGetPropertyInfo(id, scope, element, size, writable);
    }
    static OSStatus GetProperty(T& unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                AudioUnitElement element, void* data, UInt32* size) {
        return unit.DispatchGetProperty(id, scope, element, data, size);
    }
    static OSStatus SetProperty(T& unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                AudioUnitElement element, const void* data, UInt32 size) {
        return unit.DispatchSetProperty(id, scope, element, data, size);
    }
    static OSStatus Render(T& unit, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp,
                           UInt32 bus, UInt32 frames, AudioBufferList* data) {
        return unit.DoRender(flags, timeStamp, bus, frames, data);
    }
    static OSStatus MIDIEvent(T& unit, UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset) {
        // The discarded branch of if constexpr is never instantiated, so a unit without MIDI need
        // not have MIDIEvent or SysEx members at all.
        if constexpr (kTakesMIDI)
            return unit.MIDIEvent(status, data1, data2, offset);
        else
            return badComponentSelector;
    }
    static OSStatus SysEx(T& unit, const UInt8* data, UInt32 length) {
        if constexpr (kTakesMIDI)
            return unit.SysEx(data, length);
        else
            return badComponentSelector;
    }
};

// Version 2: the record the factory returns. The system sees the first four entries; the unit
// lives in the storage behind the eight pointers.
template <class T> class AUPlugInFactory {
public:
    // The record is raw malloc memory built with placement new, so Close must undo it with an
    // explicit destructor call and free. The interface is the first member, so the pointer
    // returned is also the record's address, and RecordOf relies on that. An allocation failure
    // returns nullptr.
    static AudioComponentPlugInInterface* Create(const AudioComponentDescription*) {
        void* memory = std::malloc(sizeof(Record));
        if (memory == nullptr) return nullptr;
        Record* record =
            new (memory) Record{{&Open, &Close, &Lookup, nullptr}, &Construct, &Destruct, {}, {}};
        return &record->interface;
    }

private:
    // The system passes the interface address back as self in every call. Keeping the interface
    // first makes that address the record's address.
    struct Record {
        AudioComponentPlugInInterface interface;
        void* (*construct)(void* storage, AudioComponentInstance instance);
        void (*destruct)(void* storage);
        void* pads[2];
        alignas(alignof(std::max_align_t)) unsigned char storage[sizeof(T)];
    };
    // Four interface entries, plus construct, destruct and two pads, make the eight pointer slots
    // that must precede the unit.
    static_assert(offsetof(Record, storage) == 8 * sizeof(void*), "the unit follows eight pointers");
    // malloc returns memory aligned for max_align_t. Any T within that bound is therefore
    // correctly aligned inside storage.
    static_assert(alignof(T) <= alignof(std::max_align_t), "the system allocator aligns the record");

    static Record* RecordOf(void* self) { return static_cast<Record*>(self); }
    // The T was created by placement new in a byte array, hence the launder. The reference is
    // valid only between Open's construction and Close's destruction.
    static T& UnitOf(void* self) { return *std::launder(reinterpret_cast<T*>(RecordOf(self)->storage)); }

    static void* Construct(void* storage, AudioComponentInstance instance) {
        return new (storage) T(instance);
    }
    static void Destruct(void* storage) { std::launder(reinterpret_cast<T*>(storage))->~T(); }

    // The constructed flag tells apart a constructor that threw from a PostConstructor that threw.
    // Only the second case runs the destructor, so raw storage is never destroyed. On any failure
    // the record is freed here, so self must not be used afterwards.
    static OSStatus Open(void* self, AudioComponentInstance instance) {
        Record* record = RecordOf(self);
        bool constructed = false;
        const OSStatus status = AUConvertStatus([&]() -> OSStatus {
            // One lock covers both construction and PostConstructor. It is recursive, so code run
            // inside may take it again on the same thread.
            std::lock_guard<std::recursive_mutex> guard(ComponentBase::InstanceLock());
            record->construct(record->storage, instance);
            constructed = true;
            UnitOf(self).PostConstructor();
            return noErr;
        });
        if (status != noErr) {
            if (constructed)
                AUConvertStatus([&] {
                    record->destruct(record->storage);
                    return noErr;
                });
            record->~Record();
            std::free(record);
        }
        return status;
    }

    // PreDestructor runs before the destructor. The record is freed even if either step throws,
    // and the returned status reports that failure.
    static OSStatus Close(void* self) {
        Record* record = RecordOf(self);
        const OSStatus status = AUConvertStatus([&] {
            UnitOf(self).PreDestructor();
            record->destruct(record->storage);
            return noErr;
        });
        record->~Record();
        std::free(record);
        return status;
    }

    // Method is one of the AUMethods functions, fixed at compile time. A null self answers
    // kAudio_ParamError before anything touches the record.
    template <auto Method, typename... Args> static OSStatus Call(void* self, Args... args) {
        if (self == nullptr) return kAudio_ParamError;
        return AUConvertStatus([&] { return Method(UnitOf(self), args...); });
    }

    static OSStatus Initialize(void* self) { return Call<&AUMethods<T>::Initialize>(self); }
    static OSStatus Uninitialize(void* self) { return Call<&AUMethods<T>::Uninitialize>(self); }
    static OSStatus GetPropertyInfo(void* self, AudioUnitPropertyID id, AudioUnitScope scope,
                                    AudioUnitElement element, UInt32* size, Boolean* writable) {
        return Call<&AUMethods<T>::GetPropertyInfo>(self, id, scope, element, size, writable);
    }
    static OSStatus GetProperty(void* self, AudioUnitPropertyID id, AudioUnitScope scope,
                                AudioUnitElement element, void* data, UInt32* size) {
        return Call<&AUMethods<T>::GetProperty>(self, id, scope, element, data, size);
    }
    static OSStatus SetProperty(void* self, AudioUnitPropertyID id, AudioUnitScope scope,
                                AudioUnitElement element, const void* data, UInt32 size) {
        return Call<&AUMethods<T>::SetProperty>(self, id, scope, element, data, size);
    }
    // Listener, notification, parameter and reset calls go straight to the unit rather than
    // through AUMethods; the classic entry does the same for these selectors.
    static OSStatus AddPropertyListener(void* self, AudioUnitPropertyID id,
                                        AudioUnitPropertyListenerProc proc, void* refCon) {
        if (self == nullptr) return kAudio_ParamError;
        return AUConvertStatus([&] { return UnitOf(self).AddPropertyListener(id, proc, refCon); });
    }
    static OSStatus RemovePropertyListener(void* self, AudioUnitPropertyID id,
                                           AudioUnitPropertyListenerProc proc) {
        if (self == nullptr) return kAudio_ParamError;
        // The plain removal passes a null refCon and false. Only the user-data form below passes
        // the caller's refCon with true.
        return AUConvertStatus([&] { return UnitOf(self).RemovePropertyListener(id, proc, nullptr, false); });
    }
    static OSStatus RemovePropertyListenerWithUserData(void* self, AudioUnitPropertyID id,
                                                       AudioUnitPropertyListenerProc proc, void* refCon) {
        if (self == nullptr) return kAudio_ParamError;
        return AUConvertStatus([&] { return UnitOf(self).RemovePropertyListener(id, proc, refCon, true); });
    }
    static OSStatus AddRenderNotify(void* self, AURenderCallback proc, void* refCon) {
        if (self == nullptr) return kAudio_ParamError;
        return AUConvertStatus([&] { return UnitOf(self).AddRenderNotification(proc, refCon); });
    }
    static OSStatus RemoveRenderNotify(void* self, AURenderCallback proc, void* refCon) {
        if (self == nullptr) return kAudio_ParamError;
        return AUConvertStatus([&] { return UnitOf(self).RemoveRenderNotification(proc, refCon); });
    }
    static OSStatus GetParameter(void* self, AudioUnitParameterID id, AudioUnitScope scope,
                                 AudioUnitElement element, AudioUnitParameterValue* value) {
        if (self == nullptr) return kAudio_ParamError;
        return AUConvertStatus([&] { return UnitOf(self).DispatchGetParameter(id, scope, element, value); });
    }
    static OSStatus SetParameter(void* self, AudioUnitParameterID id, AudioUnitScope scope,
                                 AudioUnitElement element, AudioUnitParameterValue value, UInt32 offset) {
        if (self == nullptr) return kAudio_ParamError;
        return AUConvertStatus(
            [&] { return UnitOf(self).DispatchSetParameter(id, scope, element, value, offset); });
    }
    static OSStatus ScheduleParameters(void* self, const AudioUnitParameterEvent* events, UInt32 count) {
        if (self == nullptr) return kAudio_ParamError;
        return AUConvertStatus([&] { return UnitOf(self).DispatchScheduleParameters(events, count); });
    }
    // Render, MIDI and SysEx go through AUMethods, so a unit without MIDI gets
    // badComponentSelector here too.
    static OSStatus Render(void* self, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp,
                           UInt32 bus, UInt32 frames, AudioBufferList* data) {
        return Call<&AUMethods<T>::Render>(self, flags, timeStamp, bus, frames, data);
    }
    static OSStatus Reset(void* self, AudioUnitScope scope, AudioUnitElement element) {
        if (self == nullptr) return kAudio_ParamError;
        return AUConvertStatus([&] { return UnitOf(self).DoReset(scope, element); });
    }
    static OSStatus MIDIEvent(void* self, UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset) {
        return Call<&AUMethods<T>::MIDIEvent>(self, status, data1, data2, offset);
    }
    static OSStatus SysEx(void* self, const UInt8* data, UInt32 length) {
        return Call<&AUMethods<T>::SysEx>(self, data, length);
    }

    // The system calls the pointer back with the argument list its selector defines. Each case in
    // Lookup must therefore pair a selector with the function whose parameters match that list.
    template <typename F> static AudioComponentMethod AsMethod(F function) {
        return reinterpret_cast<AudioComponentMethod>(function);
    }

    // Offers is checked first, so a unit without MIDI gets nullptr for the two MIDI selectors even
    // though the switch has cases for them.
    static AudioComponentMethod Lookup(SInt16 selector) {
        if (!AUMethods<T>::Offers(selector)) return nullptr;
        switch (selector) {
        case kAudioUnitInitializeSelect:
            return AsMethod(&Initialize);
        case kAudioUnitUninitializeSelect:
            return AsMethod(&Uninitialize);
        case kAudioUnitGetPropertyInfoSelect:
            return AsMethod(&GetPropertyInfo);
        case kAudioUnitGetPropertySelect:
            return AsMethod(&GetProperty);
        case kAudioUnitSetPropertySelect:
            return AsMethod(&SetProperty);
        case kAudioUnitAddPropertyListenerSelect:
            return AsMethod(&AddPropertyListener);
        case kAudioUnitRemovePropertyListenerSelect:
            return AsMethod(&RemovePropertyListener);
        case kAudioUnitRemovePropertyListenerWithUserDataSelect:
            return AsMethod(&RemovePropertyListenerWithUserData);
        case kAudioUnitAddRenderNotifySelect:
            return AsMethod(&AddRenderNotify);
        case kAudioUnitRemoveRenderNotifySelect:
            return AsMethod(&RemoveRenderNotify);
        case kAudioUnitGetParameterSelect:
            return AsMethod(&GetParameter);
        case kAudioUnitSetParameterSelect:
            return AsMethod(&SetParameter);
        case kAudioUnitScheduleParametersSelect:
            return AsMethod(&ScheduleParameters);
        case kAudioUnitRenderSelect:
            return AsMethod(&Render);
        case kAudioUnitResetSelect:
            return AsMethod(&Reset);
        case kMusicDeviceMIDIEventSelect:
            return AsMethod(&MIDIEvent);
        case kMusicDeviceSysExSelect:
            return AsMethod(&SysEx);
        default:
            return nullptr;
        }
    }
};

// The classic entry: every call comes as a selector and a parameter block; the unit object is
// the instance storage. A call for an instance that does not exist answers kAudio_ParamError.
template <class T> ComponentResult AUClassicEntry(ComponentParameters* params, void* storage) {
    // A missing parameter block is rejected before any field is read.
    if (params == nullptr) return kAudio_ParamError;
    // The first parameter is read for every call but used only by open and close, which take it as
    // the component instance.
    const auto instance = static_cast<ComponentInstance>(reinterpret_cast<void*>(params->params[0]));
    // The unique_ptr deletes the unit if the constructor or PostConstructor throws. Storage is set
    // only after both succeed, so a failed open leaves none, and later calls answer
    // kAudio_ParamError.
    if (params->what == kComponentOpenSelect) {
        return AUConvertStatus([&]() -> OSStatus {
            std::lock_guard<std::recursive_mutex> guard(ComponentBase::InstanceLock());
            std::unique_ptr<T> unit(new T(instance));
            unit->PostConstructor();
            SetComponentInstanceStorage(instance, unit.release());
            return noErr;
        });
    }
    // The answer is the truth value as a result: 1 for the four component selectors or anything
    // Offers accepts, else 0.
    if (params->what == kComponentCanDoSelect) {
        const auto selector = ClassicParameter<SInt16>(params, 0);
        return selector == kComponentOpenSelect || selector == kComponentCloseSelect ||
               selector == kComponentCanDoSelect || selector == kComponentVersionSelect ||
               AUMethods<T>::Offers(selector);
    }
    // Every selector past open and can-do needs the unit created by open.
    if (storage == nullptr) return kAudio_ParamError;
    T& unit = *static_cast<T*>(storage);
    // The instance storage is cleared after the attempt whatever the status, so a later call on
    // this instance answers kAudio_ParamError.
    if (params->what == kComponentCloseSelect) {
        const OSStatus status = AUConvertStatus([&] {
            unit.PreDestructor();
            delete &unit;
            return noErr;
        });
        SetComponentInstanceStorage(instance, nullptr);
        return status;
    }
    // Each case reads its arguments by position with ClassicParameter. The indices must follow the
    // selector's parameter order, since a wrong index reads another argument as this type.
    return AUConvertStatus([&]() -> OSStatus {
        using M = AUMethods<T>;
        switch (params->what) {
        case kComponentVersionSelect:
            // The unit's version is returned as the call's result, not as a status.
            return unit.Version();
        case kAudioUnitInitializeSelect:
            return M::Initialize(unit);
        case kAudioUnitUninitializeSelect:
            return M::Uninitialize(unit);
        case kAudioUnitGetPropertyInfoSelect:
            return M::GetPropertyInfo(
                unit, ClassicParameter<AudioUnitPropertyID>(params, 0),
                ClassicParameter<AudioUnitScope>(params, 1), ClassicParameter<AudioUnitElement>(params, 2),
                ClassicParameter<UInt32*>(params, 3), ClassicParameter<Boolean*>(params, 4));
        case kAudioUnitGetPropertySelect:
            return M::GetProperty(unit, ClassicParameter<AudioUnitPropertyID>(params, 0),
                                  ClassicParameter<AudioUnitScope>(params, 1),
                                  ClassicParameter<AudioUnitElement>(params, 2),
                                  ClassicParameter<void*>(params, 3), ClassicParameter<UInt32*>(params, 4));
        case kAudioUnitSetPropertySelect:
            return M::SetProperty(
                unit, ClassicParameter<AudioUnitPropertyID>(params, 0),
                ClassicParameter<AudioUnitScope>(params, 1), ClassicParameter<AudioUnitElement>(params, 2),
                ClassicParameter<const void*>(params, 3), ClassicParameter<UInt32>(params, 4));
        case kAudioUnitAddPropertyListenerSelect:
            return unit.AddPropertyListener(ClassicParameter<AudioUnitPropertyID>(params, 0),
                                            ClassicParameter<AudioUnitPropertyListenerProc>(params, 1),
                                            ClassicParameter<void*>(params, 2));
        case kAudioUnitRemovePropertyListenerSelect:
            return unit.RemovePropertyListener(ClassicParameter<AudioUnitPropertyID>(params, 0),
                                               ClassicParameter<AudioUnitPropertyListenerProc>(params, 1),
                                               nullptr, false);
        case kAudioUnitRemovePropertyListenerWithUserDataSelect:
            return unit.RemovePropertyListener(ClassicParameter<AudioUnitPropertyID>(params, 0),
                                               ClassicParameter<AudioUnitPropertyListenerProc>(params, 1),
                                               ClassicParameter<void*>(params, 2), true);
        case kAudioUnitAddRenderNotifySelect:
            return unit.AddRenderNotification(ClassicParameter<AURenderCallback>(params, 0),
                                              ClassicParameter<void*>(params, 1));
        case kAudioUnitRemoveRenderNotifySelect:
            return unit.RemoveRenderNotification(ClassicParameter<AURenderCallback>(params, 0),
                                                 ClassicParameter<void*>(params, 1));
        case kAudioUnitGetParameterSelect:
            return unit.DispatchGetParameter(ClassicParameter<AudioUnitParameterID>(params, 0),
                                             ClassicParameter<AudioUnitScope>(params, 1),
                                             ClassicParameter<AudioUnitElement>(params, 2),
                                             ClassicParameter<AudioUnitParameterValue*>(params, 3));
        case kAudioUnitSetParameterSelect:
            return unit.DispatchSetParameter(
                ClassicParameter<AudioUnitParameterID>(params, 0),
                ClassicParameter<AudioUnitScope>(params, 1), ClassicParameter<AudioUnitElement>(params, 2),
                ClassicParameter<AudioUnitParameterValue>(params, 3), ClassicParameter<UInt32>(params, 4));
        case kAudioUnitScheduleParametersSelect:
            return unit.DispatchScheduleParameters(
                ClassicParameter<const AudioUnitParameterEvent*>(params, 0),
                ClassicParameter<UInt32>(params, 1));
        case kAudioUnitRenderSelect:
            return M::Render(unit, ClassicParameter<AudioUnitRenderActionFlags*>(params, 0),
                             ClassicParameter<const AudioTimeStamp*>(params, 1),
                             ClassicParameter<UInt32>(params, 2), ClassicParameter<UInt32>(params, 3),
                             ClassicParameter<AudioBufferList*>(params, 4));
        case kAudioUnitResetSelect:
            return unit.DoReset(ClassicParameter<AudioUnitScope>(params, 0),
                                ClassicParameter<AudioUnitElement>(params, 1));
        // A unit without MIDI still reaches this case, and M::MIDIEvent then answers
        // badComponentSelector, the same as an unknown selector.
        case kMusicDeviceMIDIEventSelect:
            return M::MIDIEvent(unit, ClassicParameter<UInt32>(params, 0),
                                ClassicParameter<UInt32>(params, 1), ClassicParameter<UInt32>(params, 2),
                                ClassicParameter<UInt32>(params, 3));
        case kMusicDeviceSysExSelect:
            return M::SysEx(unit, ClassicParameter<const UInt8*>(params, 0),
                            ClassicParameter<UInt32>(params, 1));
        default:
            return badComponentSelector;
        }
    });
}
