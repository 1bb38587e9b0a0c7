#include <time.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "sdk/audiounit/AudioUnitUtilities.h"

// A listener is either a parameter listener (value changes only) or an event listener.
struct AUListenerBase {
    struct Registration {
        void* object;
        AudioUnitEventType type;
        AudioUnitParameter parameter;
        bool removed;
    };

    AUParameterListenerProc parameterProc = nullptr;
    AUEventListenerProc eventProc = nullptr;
    void* userData = nullptr;
    std::vector<Registration> registrations;
    bool disposed = false;
};

namespace {

// Listeners are called with this lock held, so disposing a listener from another thread waits
// for a running call. Calls on the same thread may add, remove and dispose: removal only marks
// entries while a notification runs, and the marked entries go once the outermost one ends.
struct ListenerTable {
    std::recursive_mutex lock;
    std::vector<AUListenerBase*> listeners;
    int notifyDepth = 0;
};

ListenerTable& table() {
    static ListenerTable* instance = new ListenerTable();
    return *instance;
}

bool isRegistered(ListenerTable& t, AUListenerBase* listener) {
    // Membership first: a stale handle is only compared, never read.
    return listener != nullptr &&
           std::find(t.listeners.begin(), t.listeners.end(), listener) != t.listeners.end() &&
           !listener->disposed;
}

void sweep(ListenerTable& t) {
    if (t.notifyDepth > 0) return;
    for (AUListenerBase* listener : t.listeners) {
        auto& regs = listener->registrations;
        regs.erase(std::remove_if(regs.begin(), regs.end(), [](const auto& r) { return r.removed; }),
                   regs.end());
    }
    auto dead = std::stable_partition(t.listeners.begin(), t.listeners.end(),
                                      [](AUListenerBase* listener) { return !listener->disposed; });
    for (auto it = dead; it != t.listeners.end(); ++it)
        delete *it;
    t.listeners.erase(dead, t.listeners.end());
}

bool sameParameter(const AudioUnitParameter& registered, const AudioUnitParameter& event) {
    return registered.mAudioUnit == event.mAudioUnit &&
           (registered.mParameterID == kAUParameterListener_AnyParameter ||
            registered.mParameterID == event.mParameterID) &&
           registered.mScope == event.mScope && registered.mElement == event.mElement;
}

UInt64 hostTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<UInt64>(now.tv_sec) * 1000000000ULL + static_cast<UInt64>(now.tv_nsec);
}

void notifyParameterEvent(AUListenerBase* sender, void* sendingObject, const AudioUnitEvent& event,
                          AudioUnitParameterValue value) {
    ListenerTable& t = table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    ++t.notifyDepth;
    const UInt64 hostTime = hostTimeNow();
    // Indices, not iterators: a listener may register more while it is being called.
    for (size_t l = 0; l < t.listeners.size(); ++l) {
        AUListenerBase* listener = t.listeners[l];
        for (size_t r = 0; r < listener->registrations.size(); ++r) {
            if (listener->disposed) break;
            const AUListenerBase::Registration registration = listener->registrations[r];
            if (registration.removed || registration.type != event.mEventType) continue;
            if (listener == sender && (sendingObject == nullptr || registration.object == sendingObject))
                continue;
            if (!sameParameter(registration.parameter, event.mArgument.mParameter)) continue;
            if (listener->eventProc != nullptr) {
                listener->eventProc(listener->userData, registration.object, &event, hostTime, value);
            } else if (listener->parameterProc != nullptr) {
                listener->parameterProc(listener->userData, registration.object, &event.mArgument.mParameter,
                                        value);
            }
        }
    }
    --t.notifyDepth;
    sweep(t);
}

OSStatus createListener(AUParameterListenerProc parameterProc, AUEventListenerProc eventProc, void* userData,
                        AUListenerBase** out) {
    if (out == nullptr || (parameterProc == nullptr && eventProc == nullptr)) return kAudio_ParamError;
    auto* listener = new AUListenerBase();
    listener->parameterProc = parameterProc;
    listener->eventProc = eventProc;
    listener->userData = userData;
    ListenerTable& t = table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    t.listeners.push_back(listener);
    *out = listener;
    return noErr;
}

OSStatus addRegistration(AUListenerBase* listener, void* object, AudioUnitEventType type,
                         const AudioUnitParameter& parameter) {
    ListenerTable& t = table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    if (!isRegistered(t, listener)) return kAudio_ParamError;
    listener->registrations.push_back({object, type, parameter, false});
    return noErr;
}

OSStatus removeRegistration(AUListenerBase* listener, void* object, AudioUnitEventType type,
                            const AudioUnitParameter& parameter) {
    ListenerTable& t = table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    if (!isRegistered(t, listener)) return kAudio_ParamError;
    for (auto& registration : listener->registrations) {
        const AudioUnitParameter& p = registration.parameter;
        if (!registration.removed && registration.object == object && registration.type == type &&
            p.mAudioUnit == parameter.mAudioUnit && p.mParameterID == parameter.mParameterID &&
            p.mScope == parameter.mScope && p.mElement == parameter.mElement)
            registration.removed = true;
    }
    sweep(t);
    return noErr;
}

bool isParameterEvent(AudioUnitEventType type) {
    return type == kAudioUnitEvent_ParameterValueChange ||
           type == kAudioUnitEvent_BeginParameterChangeGesture ||
           type == kAudioUnitEvent_EndParameterChangeGesture;
}

} // namespace

extern "C" {

OSStatus AUListenerCreate(AUParameterListenerProc inProc, void* inUserData, CFRunLoopRef, CFStringRef,
                          Float32, AUParameterListenerRef* outListener) {
    if (inProc == nullptr) return kAudio_ParamError;
    return createListener(inProc, nullptr, inUserData, outListener);
}

OSStatus AUEventListenerCreate(AUEventListenerProc inProc, void* inUserData, CFRunLoopRef, CFStringRef,
                               Float32, Float32, AUEventListenerRef* outListener) {
    if (inProc == nullptr) return kAudio_ParamError;
    return createListener(nullptr, inProc, inUserData, outListener);
}

OSStatus AUListenerDispose(AUParameterListenerRef inListener) {
    ListenerTable& t = table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    if (!isRegistered(t, inListener)) return kAudio_ParamError;
    inListener->disposed = true;
    sweep(t);
    return noErr;
}

OSStatus AUListenerAddParameter(AUParameterListenerRef inListener, void* inObject,
                                const AudioUnitParameter* inParameter) {
    if (inParameter == nullptr) return kAudio_ParamError;
    return addRegistration(inListener, inObject, kAudioUnitEvent_ParameterValueChange, *inParameter);
}

OSStatus AUListenerRemoveParameter(AUParameterListenerRef inListener, void* inObject,
                                   const AudioUnitParameter* inParameter) {
    if (inParameter == nullptr) return kAudio_ParamError;
    return removeRegistration(inListener, inObject, kAudioUnitEvent_ParameterValueChange, *inParameter);
}

OSStatus AUEventListenerAddEventType(AUEventListenerRef inListener, void* inObject,
                                     const AudioUnitEvent* inEvent) {
    if (inEvent == nullptr) return kAudio_ParamError;
    if (!isParameterEvent(inEvent->mEventType)) return kAudio_UnimplementedError;
    return addRegistration(inListener, inObject, inEvent->mEventType, inEvent->mArgument.mParameter);
}

OSStatus AUEventListenerRemoveEventType(AUEventListenerRef inListener, void* inObject,
                                        const AudioUnitEvent* inEvent) {
    if (inEvent == nullptr) return kAudio_ParamError;
    if (!isParameterEvent(inEvent->mEventType)) return kAudio_UnimplementedError;
    return removeRegistration(inListener, inObject, inEvent->mEventType, inEvent->mArgument.mParameter);
}

OSStatus AUParameterSet(AUParameterListenerRef inSendingListener, void* inSendingObject,
                        const AudioUnitParameter* inParameter, AudioUnitParameterValue inValue,
                        UInt32 inBufferOffsetInFrames) {
    if (inParameter == nullptr) return kAudio_ParamError;
    const OSStatus status =
        AudioUnitSetParameter(inParameter->mAudioUnit, inParameter->mParameterID, inParameter->mScope,
                              inParameter->mElement, inValue, inBufferOffsetInFrames);
    if (status != noErr) return status;
    AudioUnitEvent event{};
    event.mEventType = kAudioUnitEvent_ParameterValueChange;
    event.mArgument.mParameter = *inParameter;
    notifyParameterEvent(inSendingListener, inSendingObject, event, inValue);
    return noErr;
}

OSStatus AUParameterListenerNotify(AUParameterListenerRef inSendingListener, void* inSendingObject,
                                   const AudioUnitParameter* inParameter) {
    if (inParameter == nullptr) return kAudio_ParamError;
    AudioUnitEvent event{};
    event.mEventType = kAudioUnitEvent_ParameterValueChange;
    event.mArgument.mParameter = *inParameter;
    return AUEventListenerNotify(inSendingListener, inSendingObject, &event);
}

OSStatus AUEventListenerNotify(AUEventListenerRef inSendingListener, void* inSendingObject,
                               const AudioUnitEvent* inEvent) {
    if (inEvent == nullptr) return kAudio_ParamError;
    if (!isParameterEvent(inEvent->mEventType)) return kAudio_UnimplementedError;
    AudioUnitParameterValue value = 0;
    if (inEvent->mEventType == kAudioUnitEvent_ParameterValueChange) {
        const AudioUnitParameter& p = inEvent->mArgument.mParameter;
        const OSStatus status =
            AudioUnitGetParameter(p.mAudioUnit, p.mParameterID, p.mScope, p.mElement, &value);
        if (status != noErr) return status;
    }
    notifyParameterEvent(inSendingListener, inSendingObject, *inEvent, value);
    return noErr;
}

} // extern "C"
