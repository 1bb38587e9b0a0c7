/*
 * Routes each AudioUnit and MusicDevice call to an instance created by AudioComponentInstanceNew,
 * after checking that the instance is live. For a version 2 plug-in, callMethod asks the
 * interface's Lookup for the selector's method and casts it to the call's signature. For a classic
 * entry it packs the instance and the arguments into a parameter block, one long slot each, and
 * calls the entry with the instance's storage. The public functions check only their own required
 * pointers before delegating, so each call's argument order must match its selector's signature.
 */
#include <cstring>
#include <utility>

#include "sdk/audiounit/AUComponent.h"
#include "sdk/audiounit/MusicDevice.h"
#include "sdk/audiounit/internal/ClassicParameters.h"
#include "sdk/audiounit/internal/ComponentRecords.h"

namespace {

// Copies the value's bytes into a slot instead of converting it, so a float parameter keeps its
// bit pattern. The assertion refuses any argument wider than a long.
template <typename T> void storeSlot(long& slot, T value) {
    static_assert(sizeof(T) <= sizeof(long) && std::is_trivially_copyable_v<T>, "one slot per argument");
    std::memcpy(&slot, &value, sizeof(T));
}

// Calls one method of an instance, through the version 2 interface or the classic entry.
template <typename Proc, typename... Args>
OSStatus callMethod(AudioComponentInstance instance, SInt16 selector, Args... args) {
    // A record that is not live answers kAudio_ParamError before any plug-in code runs.
    if (!AudioComponentRegistryInternal::isLiveInstance(instance)) return kAudio_ParamError;
    if (instance->plugIn != nullptr) {
        const AudioComponentMethod method = instance->plugIn->Lookup(selector);
        // An unsupported selector is reported as badComponentSelector and nothing is called.
        if (method == nullptr) return badComponentSelector;
        // The plug-in gets its interface pointer as self, followed by the arguments unchanged.
        return reinterpret_cast<Proc>(method)(instance->plugIn, args...);
    }
    if (instance->classicEntry == nullptr) return kAudio_ParamError;
    // Slot 0 holds the instance, and the arguments follow from slot 1 in declaration order, which
    // the comma fold keeps by evaluating left to right.
    ClassicParameterBlock<sizeof...(Args)> block;
    block.what = selector;
    block.params[0] = reinterpret_cast<long>(instance);
    int slot = 1;
    (storeSlot(block.params[slot++], args), ...);
    (void)slot;
    return instance->classicEntry(block.get(), instance->classicStorage);
}

} // namespace

extern "C" {

Boolean AudioComponentInstanceCanDo(AudioComponentInstance inInstance, SInt16 inSelectorID) {
    // A record that is not live can do nothing.
    if (!AudioComponentRegistryInternal::isLiveInstance(inInstance)) return false;
    if (inInstance->plugIn != nullptr) return inInstance->plugIn->Lookup(inSelectorID) != nullptr;
    if (inInstance->classicEntry == nullptr) return false;
    // One-argument block: the instance in slot 0 and the asked selector in slot 1. Any nonzero
    // answer from the entry means yes.
    ClassicParameterBlock<1> block;
    block.what = kComponentCanDoSelect;
    block.params[0] = reinterpret_cast<long>(inInstance);
    storeSlot(block.params[1], inSelectorID);
    return inInstance->classicEntry(block.get(), inInstance->classicStorage) != 0;
}

OSStatus AudioUnitInitialize(AudioUnit inUnit) {
    return callMethod<AudioUnitInitializeProc>(inUnit, kAudioUnitInitializeSelect);
}

OSStatus AudioUnitUninitialize(AudioUnit inUnit) {
    return callMethod<AudioUnitUninitializeProc>(inUnit, kAudioUnitUninitializeSelect);
}

OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                  AudioUnitElement inElement, UInt32* outDataSize, Boolean* outWritable) {
    return callMethod<AudioUnitGetPropertyInfoProc>(inUnit, kAudioUnitGetPropertyInfoSelect, inID, inScope,
                                                    inElement, outDataSize, outWritable);
}

OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize) {
    // The size pointer is required; outData is passed on even when NULL.
    if (ioDataSize == nullptr) return kAudio_ParamError;
    return callMethod<AudioUnitGetPropertyProc>(inUnit, kAudioUnitGetPropertySelect, inID, inScope, inElement,
                                                outData, ioDataSize);
}

OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize) {
    return callMethod<AudioUnitSetPropertyProc>(inUnit, kAudioUnitSetPropertySelect, inID, inScope, inElement,
                                                inData, inDataSize);
}

OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                      AudioUnitPropertyListenerProc inProc, void* inProcUserData) {
    // A listener must be given here, though removal does not check it.
    if (inProc == nullptr) return kAudio_ParamError;
    return callMethod<AudioUnitAddPropertyListenerProc>(inUnit, kAudioUnitAddPropertyListenerSelect, inID,
                                                        inProc, inProcUserData);
}

OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc,
                                                     void* inProcUserData) {
    return callMethod<AudioUnitRemovePropertyListenerWithUserDataProc>(
        inUnit, kAudioUnitRemovePropertyListenerWithUserDataSelect, inID, inProc, inProcUserData);
}

OSStatus AudioUnitAddRenderNotify(AudioUnit inUnit, AURenderCallback inProc, void* inProcUserData) {
    // A callback must be given to add, though removal does not check it.
    if (inProc == nullptr) return kAudio_ParamError;
    return callMethod<AudioUnitAddRenderNotifyProc>(inUnit, kAudioUnitAddRenderNotifySelect, inProc,
                                                    inProcUserData);
}

OSStatus AudioUnitRemoveRenderNotify(AudioUnit inUnit, AURenderCallback inProc, void* inProcUserData) {
    return callMethod<AudioUnitRemoveRenderNotifyProc>(inUnit, kAudioUnitRemoveRenderNotifySelect, inProc,
                                                       inProcUserData);
}

OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue) {
    if (outValue == nullptr) return kAudio_ParamError;
    return callMethod<AudioUnitGetParameterProc>(inUnit, kAudioUnitGetParameterSelect, inID, inScope,
                                                 inElement, outValue);
}

OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames) {
    return callMethod<AudioUnitSetParameterProc>(inUnit, kAudioUnitSetParameterSelect, inID, inScope,
                                                 inElement, inValue, inBufferOffsetInFrames);
}

OSStatus AudioUnitScheduleParameters(AudioUnit inUnit, const AudioUnitParameterEvent* inParameterEvent,
                                     UInt32 inNumParamEvents) {
    // Events must come with a pointer unless the count is zero; a NULL pointer with count 0 is
    // passed on.
    if (inParameterEvent == nullptr && inNumParamEvents > 0) return kAudio_ParamError;
    return callMethod<AudioUnitScheduleParametersProc>(inUnit, kAudioUnitScheduleParametersSelect,
                                                       inParameterEvent, inNumParamEvents);
}

OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber, UInt32 inNumberFrames,
                         AudioBufferList* ioData) {
    // The flags are optional for the host; the unit always gets a place for them.
    AudioUnitRenderActionFlags localFlags = 0;
    // With ioActionFlags NULL, the unit writes into localFlags and that result is dropped on
    // return.
    return callMethod<AudioUnitRenderProc>(inUnit, kAudioUnitRenderSelect,
                                           ioActionFlags != nullptr ? ioActionFlags : &localFlags,
                                           inTimeStamp, inOutputBusNumber, inNumberFrames, ioData);
}

OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement) {
    return callMethod<AudioUnitResetProc>(inUnit, kAudioUnitResetSelect, inScope, inElement);
}

OSStatus MusicDeviceMIDIEvent(MusicDeviceComponent inUnit, UInt32 inStatus, UInt32 inData1, UInt32 inData2,
                              UInt32 inOffsetSampleFrame) {
    return callMethod<MusicDeviceMIDIEventProc>(inUnit, kMusicDeviceMIDIEventSelect, inStatus, inData1,
                                                inData2, inOffsetSampleFrame);
}

OSStatus MusicDeviceSysEx(MusicDeviceComponent inUnit, const UInt8* inData, UInt32 inLength) {
    // NULL data is allowed only with zero length, as for scheduled parameters.
    if (inData == nullptr && inLength > 0) return kAudio_ParamError;
    return callMethod<MusicDeviceSysExProc>(inUnit, kMusicDeviceSysExSelect, inData, inLength);
}

} // extern "C"
