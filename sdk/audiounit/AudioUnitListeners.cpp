/*
 * Implements the AudioUnit listener API. Parameter and event listeners are heap records kept in
 * one process-wide table, and announcements reach them through the shared event ring instead of by
 * direct calls. AUParameterSet, the notify calls and unit property callbacks post to the ring
 * without taking the table lock. Each listener's run-loop timer later drains the ring from its own
 * cursor and passes matching events to its callback under the table's recursive lock.
 * Registrations and listeners are removed by marking, and sweep frees marked ones only when no
 * delivery is running, so callbacks may add, remove or dispose on their own thread.
 */
#include <time.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "sdk/audiounit/AudioUnitUtilities.h"
#include "sdk/audiounit/internal/AudioUnitEventRing.h"

// A listener is either a parameter listener (value changes only) or an event listener. Each one
// takes its events from the ring through a timer on its own run loop.
struct AUListenerBase {
    // One (object, event type, key) that the listener asked for. Duplicates stay as separate
    // entries, and each one is delivered to. The removed flag marks an entry for sweep to erase,
    // so removal during a callback never shifts the vector deliver is walking.
    struct Registration {
        void* object;
        AudioUnitEventType type;
        AudioUnitParameter parameter; // for a property event: unit, property id, scope, element
        bool removed;
    };

    // The public create calls set exactly one of these two procs. If both were set, deliver would
    // call eventProc.
    AUParameterListenerProc parameterProc = nullptr;
    AUEventListenerProc eventProc = nullptr;
    void* userData = nullptr;
    std::vector<Registration> registrations;
    // Set by AUListenerDispose. From then on isRegistered rejects the listener and its deliveries
    // stop; sweep frees the record once no delivery is running.
    bool disposed = false;
    // Owned by the listener. destroyListener invalidates and releases it before deleting the
    // record.
    CFRunLoopTimerRef timer = nullptr;
    // The next sequence of the ring this listener has not looked at yet.
    UInt64 cursor = 0;
};

namespace {

using AudioUnitEventRing::PostedEvent;

// The table is touched on the listeners' run loops and by the calls that change it, never by
// announcements. Calls on the same thread may add, remove and dispose: removal only marks entries
// while a delivery runs, and the marked entries go once the outermost one ends.
struct ListenerTable {
    // Recursive, so a callback running under deliverPending can call add, remove or dispose on the
    // same thread without deadlocking.
    std::recursive_mutex lock;
    // Owning raw pointers. An entry is deleted only by sweep.
    std::vector<AUListenerBase*> listeners;
    // Number of deliverPending calls in progress on the locking thread. While it is above zero,
    // sweep does nothing, so nested deliveries leave the freeing to the outermost one.
    int notifyDepth = 0;
};

// Allocated once and never freed, so the table stays valid for calls made during static
// destruction.
ListenerTable& table() {
    static ListenerTable* instance = new ListenerTable();
    return *instance;
}

// How often a listener that named no interval looks for events.
constexpr CFTimeInterval kDefaultInterval = 0.005;

// The caller must hold the table lock. Null, unknown and disposed handles give false, which the
// add, remove and dispose paths answer with kAudio_ParamError.
bool isRegistered(ListenerTable& t, AUListenerBase* listener) {
    // Membership first: a stale handle is only compared, never read.
    return listener != nullptr &&
           std::find(t.listeners.begin(), t.listeners.end(), listener) != t.listeners.end() &&
           !listener->disposed;
}

// The timer is invalidated before it is released, so the run loop cannot fire it again with a
// pointer to the deleted record.
void destroyListener(AUListenerBase* listener) {
    if (listener->timer != nullptr) {
        CFRunLoopTimerInvalidate(listener->timer);
        CFRelease(listener->timer);
    }
    delete listener;
}

void sweep(ListenerTable& t) {
    // Inside a delivery, deliver and deliverPending still hold pointers and indices into these
    // vectors, so nothing is erased. The outermost deliverPending calls sweep again on its way
    // out.
    if (t.notifyDepth > 0) return;
    for (AUListenerBase* listener : t.listeners) {
        auto& regs = listener->registrations;
        regs.erase(std::remove_if(regs.begin(), regs.end(), [](const auto& r) { return r.removed; }),
                   regs.end());
    }
    // stable_partition moves live listeners to the front in their old order and returns the first
    // disposed one. For example, [A, B(disposed), C] becomes [A, C, B], with dead pointing at B.
    auto dead = std::stable_partition(t.listeners.begin(), t.listeners.end(),
                                      [](AUListenerBase* listener) { return !listener->disposed; });
    // Disposed listeners are destroyed before the erase, because the erase drops the only pointers
    // to them.
    for (auto it = dead; it != t.listeners.end(); ++it)
        destroyListener(*it);
    t.listeners.erase(dead, t.listeners.end());
}

// The registered side may use kAUParameterListener_AnyParameter as a wildcard ID; unit, scope and
// element must match exactly. A registration for unit U, any parameter, scope S, element 0 matches
// an event for U, parameter 7, S, 0, but not one for element 1.
bool sameParameter(const AudioUnitParameter& registered, const AudioUnitParameter& event) {
    return registered.mAudioUnit == event.mAudioUnit &&
           (registered.mParameterID == kAUParameterListener_AnyParameter ||
            registered.mParameterID == event.mParameterID) &&
           registered.mScope == event.mScope && registered.mElement == event.mElement;
}

// Exact match on every key field, with no wildcard, and only for entries not yet marked removed.
// It is used both to find entries to remove and to match property events.
bool sameRegistration(const AUListenerBase::Registration& r, void* object, AudioUnitEventType type,
                      const AudioUnitParameter& parameter) {
    const AudioUnitParameter& p = r.parameter;
    return !r.removed && r.object == object && r.type == type && p.mAudioUnit == parameter.mAudioUnit &&
           p.mParameterID == parameter.mParameterID && p.mScope == parameter.mScope &&
           p.mElement == parameter.mElement;
}

// Returns nanoseconds from CLOCK_MONOTONIC. For example, tv_sec 3 and tv_nsec 250 give 3000000250.
UInt64 hostTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<UInt64>(now.tv_sec) * 1000000000ULL + static_cast<UInt64>(now.tv_nsec);
}

AudioUnitEvent eventOf(const PostedEvent& posted) {
    AudioUnitEvent event{};
    event.mEventType = posted.type;
    event.mArgument.mParameter = posted.parameter;
    return event;
}

// One posted event to one listener, on its run loop, with the table locked.
void deliver(AUListenerBase* listener, const PostedEvent& posted) {
    // Property events name the listener whose unit callback produced them and go to that listener
    // only. Parameter events have no target and are offered to every listener.
    if (posted.target != nullptr && posted.target != listener) return;
    const AudioUnitEvent event = eventOf(posted);
    AudioUnitParameterValue value = posted.value;
    // Only a value change announced without a value needs a read; any other event passes
    // posted.value on unread.
    bool valueRead = posted.hasValue || posted.type != kAudioUnitEvent_ParameterValueChange;
    // The loop is by index, with size() re-read on each pass, because a callback may append
    // registrations and reallocate the vector. The entry is copied for the same reason.
    for (size_t r = 0; r < listener->registrations.size(); ++r) {
        // A callback may dispose this listener, and then its remaining registrations get nothing.
        if (listener->disposed) return;
        const AUListenerBase::Registration registration = listener->registrations[r];
        if (registration.removed || registration.type != posted.type) continue;
        // The sender does not hear its own announcement. With no sending object, every
        // registration of the sender is skipped; otherwise only those registered with that object
        // are skipped.
        if (listener == posted.sender &&
            (posted.sendingObject == nullptr || registration.object == posted.sendingObject))
            continue;
        // The unit-level property listener is shared per unit and property id, so property events
        // need the exact key, including scope and element. Parameter events allow the wildcard ID.
        if (posted.type == kAudioUnitEvent_PropertyChange) {
            if (!sameRegistration(registration, registration.object, posted.type, posted.parameter)) continue;
        } else if (!sameParameter(registration.parameter, posted.parameter)) {
            continue;
        }
        // An announcement without a value carries the one the unit has when it is delivered.
        if (!valueRead) {
            const AudioUnitParameter& p = posted.parameter;
            // The value is read at most once per event and listener. A failed read drops the event
            // for all of this listener's remaining registrations.
            if (AudioUnitGetParameter(p.mAudioUnit, p.mParameterID, p.mScope, p.mElement, &value) != noErr)
                return;
            valueRead = true;
        }
        if (listener->eventProc != nullptr) {
            listener->eventProc(listener->userData, registration.object, &event, posted.hostTime, value);
        } else if (listener->parameterProc != nullptr) {
            listener->parameterProc(listener->userData, registration.object, &event.mArgument.mParameter,
                                    value);
        }
    }
}

// Timer callout; info is the listener record. It returns without touching the record when the
// listener is unknown or disposed.
void deliverPending(CFRunLoopTimerRef, void* info) {
    auto* listener = static_cast<AUListenerBase*>(info);
    ListenerTable& t = table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    if (!isRegistered(t, listener)) return;
    // Raising notifyDepth turns removals and disposals made by callbacks into marks, which the
    // sweep below then carries out.
    ++t.notifyDepth;
    PostedEvent posted;
    // Drains every event from the cursor up to the ring's current end; take moves the cursor past
    // events that were lost or torn.
    while (!listener->disposed && AudioUnitEventRing::take(listener->cursor, posted))
        deliver(listener, posted);
    --t.notifyDepth;
    sweep(t);
}

// Shared by both public create calls. On success the listener is in the table and its timer is
// scheduled. If the timer cannot be created, nothing is registered and kAudio_MemFullError is
// returned.
OSStatus createListener(AUParameterListenerProc parameterProc, AUEventListenerProc eventProc, void* userData,
                        CFRunLoopRef runLoop, CFStringRef mode, Float32 interval, AUListenerBase** out) {
    if (out == nullptr || (parameterProc == nullptr && eventProc == nullptr)) return kAudio_ParamError;
    auto* listener = new AUListenerBase();
    listener->parameterProc = parameterProc;
    listener->eventProc = eventProc;
    listener->userData = userData;
    // Because the cursor starts at the ring's current end, events posted before creation are never
    // delivered.
    listener->cursor = AudioUnitEventRing::nextSequence();
    // The info field hands the listener back to deliverPending on every firing. With no retain or
    // release callbacks, the timer does not manage the listener's lifetime.
    CFRunLoopTimerContext context{0, listener, nullptr, nullptr, nullptr};
    // The interval is in seconds; zero or negative selects kDefaultInterval. For example, 0 gives
    // 0.005 s and 0.02 gives 0.02 s.
    const CFTimeInterval period = interval > 0.0f ? static_cast<CFTimeInterval>(interval) : kDefaultInterval;
    listener->timer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + period, period,
                                           0, 0, deliverPending, &context);
    if (listener->timer == nullptr) {
        delete listener;
        return kAudio_MemFullError;
    }
    ListenerTable& t = table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    // With no arguments given, the timer goes on the calling thread's run loop in the common
    // modes.
    CFRunLoopAddTimer(runLoop != nullptr ? runLoop : CFRunLoopGetCurrent(), listener->timer,
                      mode != nullptr ? mode : kCFRunLoopCommonModes);
    t.listeners.push_back(listener);
    *out = listener;
    return noErr;
}

// Property changes reach the ring from the unit's own listener list; the listener is the user data,
// so each registration hears its own changes once.
void forwardPropertyChange(void* inRefCon, AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                           AudioUnitElement inElement) {
    PostedEvent posted;
    posted.type = kAudioUnitEvent_PropertyChange;
    posted.parameter = {inUnit, inID, inScope, inElement};
    posted.target = static_cast<AUListenerBase*>(inRefCon);
    posted.hostTime = hostTimeNow();
    AudioUnitEventRing::post(posted);
}

OSStatus addRegistration(AUListenerBase* listener, void* object, AudioUnitEventType type,
                         const AudioUnitParameter& parameter) {
    ListenerTable& t = table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    if (!isRegistered(t, listener)) return kAudio_ParamError;
    // Only one unit-level property listener is installed per unit, property id and listener,
    // because each installed one posts its own copy of every change. Scope and element are then
    // filtered in deliver.
    if (type == kAudioUnitEvent_PropertyChange) {
        const bool listening =
            std::any_of(listener->registrations.begin(), listener->registrations.end(), [&](const auto& r) {
                return !r.removed && r.type == type && r.parameter.mAudioUnit == parameter.mAudioUnit &&
                       r.parameter.mParameterID == parameter.mParameterID;
            });
        if (!listening) {
            const OSStatus status = AudioUnitAddPropertyListener(parameter.mAudioUnit, parameter.mParameterID,
                                                                 forwardPropertyChange, listener);
            // If the unit refuses, the registration is not recorded.
            if (status != noErr) return status;
        }
    }
    // Duplicates are appended as well, and each copy is delivered separately.
    listener->registrations.push_back({object, type, parameter, false});
    return noErr;
}

// Callers mark the registration removed first. The unit listener is removed only when this
// listener has no unmarked property registration left for the same unit and property id.
void stopPropertyForwarding(AUListenerBase* listener, const AudioUnitParameter& property) {
    const bool stillListening =
        std::any_of(listener->registrations.begin(), listener->registrations.end(), [&](const auto& r) {
            return !r.removed && r.type == kAudioUnitEvent_PropertyChange &&
                   r.parameter.mAudioUnit == property.mAudioUnit &&
                   r.parameter.mParameterID == property.mParameterID;
        });
    if (!stillListening)
        AudioUnitRemovePropertyListenerWithUserData(property.mAudioUnit, property.mParameterID,
                                                    forwardPropertyChange, listener);
}

// Marks every exact match, so duplicates are removed together, and answers noErr even when nothing
// matched. The entries are erased at once, or at the end of the current delivery.
OSStatus removeRegistration(AUListenerBase* listener, void* object, AudioUnitEventType type,
                            const AudioUnitParameter& parameter) {
    ListenerTable& t = table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    if (!isRegistered(t, listener)) return kAudio_ParamError;
    for (auto& registration : listener->registrations)
        if (sameRegistration(registration, object, type, parameter)) registration.removed = true;
    if (type == kAudioUnitEvent_PropertyChange) stopPropertyForwarding(listener, parameter);
    sweep(t);
    return noErr;
}

bool isListenableEvent(AudioUnitEventType type) {
    return type == kAudioUnitEvent_ParameterValueChange ||
           type == kAudioUnitEvent_BeginParameterChangeGesture ||
           type == kAudioUnitEvent_EndParameterChangeGesture || type == kAudioUnitEvent_PropertyChange;
}

bool isParameterEvent(AudioUnitEventType type) {
    return type != kAudioUnitEvent_PropertyChange && isListenableEvent(type);
}

// Takes no table lock. The sender and sendingObject fields let deliver skip the announcing
// listener.
void postParameterEvent(AUListenerBase* sender, void* sendingObject, const AudioUnitEvent& event,
                        const AudioUnitParameterValue* value) {
    PostedEvent posted;
    posted.type = event.mEventType;
    posted.parameter = event.mArgument.mParameter;
    posted.hasValue = value != nullptr;
    posted.value = value != nullptr ? *value : 0.0f;
    posted.sender = sender;
    posted.sendingObject = sendingObject;
    posted.hostTime = hostTimeNow();
    AudioUnitEventRing::post(posted);
}

} // namespace

extern "C" {

OSStatus AUListenerCreate(AUParameterListenerProc inProc, void* inUserData, CFRunLoopRef inRunLoop,
                          CFStringRef inRunLoopMode, Float32 inNotificationInterval,
                          AUParameterListenerRef* outListener) {
    if (inProc == nullptr) return kAudio_ParamError;
    return createListener(inProc, nullptr, inUserData, inRunLoop, inRunLoopMode, inNotificationInterval,
                          outListener);
}

// The unnamed Float32 after the interval is accepted and ignored.
OSStatus AUEventListenerCreate(AUEventListenerProc inProc, void* inUserData, CFRunLoopRef inRunLoop,
                               CFStringRef inRunLoopMode, Float32 inNotificationInterval, Float32,
                               AUEventListenerRef* outListener) {
    if (inProc == nullptr) return kAudio_ParamError;
    return createListener(nullptr, inProc, inUserData, inRunLoop, inRunLoopMode, inNotificationInterval,
                          outListener);
}

OSStatus AUListenerDispose(AUParameterListenerRef inListener) {
    ListenerTable& t = table();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    if (!isRegistered(t, inListener)) return kAudio_ParamError;
    // Each property registration is marked before its forwarding check. Two registrations sharing
    // a unit and property id therefore remove the unit listener once, after the second.
    for (auto& registration : inListener->registrations) {
        if (registration.removed) continue;
        registration.removed = true;
        if (registration.type == kAudioUnitEvent_PropertyChange)
            stopPropertyForwarding(inListener, registration.parameter);
    }
    inListener->disposed = true;
    // No more deliveries, even from a timer callout already on its way.
    CFRunLoopTimerInvalidate(inListener->timer);
    // When this runs inside one of this listener's callbacks, sweep defers and deliverPending
    // frees the record when it ends. Otherwise the record is freed here and the handle must not be
    // used again.
    sweep(t);
    return noErr;
}

// Registers for value changes of one parameter. kAUParameterListener_AnyParameter as the ID covers
// every parameter with that unit, scope and element.
OSStatus AUListenerAddParameter(AUParameterListenerRef inListener, void* inObject,
                                const AudioUnitParameter* inParameter) {
    if (inParameter == nullptr) return kAudio_ParamError;
    return addRegistration(inListener, inObject, kAudioUnitEvent_ParameterValueChange, *inParameter);
}

// Needs the same object and exact key used when adding; a wildcard registration is removed only by
// a wildcard key.
OSStatus AUListenerRemoveParameter(AUParameterListenerRef inListener, void* inObject,
                                   const AudioUnitParameter* inParameter) {
    if (inParameter == nullptr) return kAudio_ParamError;
    return removeRegistration(inListener, inObject, kAudioUnitEvent_ParameterValueChange, *inParameter);
}

namespace {
// Packs a property's unit, id, scope and element into the parameter record used as the
// registration key, with the property id in mParameterID.
AudioUnitParameter registrationKey(const AudioUnitEvent& event) {
    if (event.mEventType != kAudioUnitEvent_PropertyChange) return event.mArgument.mParameter;
    const AudioUnitProperty& p = event.mArgument.mProperty;
    return {p.mAudioUnit, p.mPropertyID, p.mScope, p.mElement};
}
} // namespace

OSStatus AUEventListenerAddEventType(AUEventListenerRef inListener, void* inObject,
                                     const AudioUnitEvent* inEvent) {
    if (inEvent == nullptr) return kAudio_ParamError;
    // Event types outside the four listenable ones answer kAudio_UnimplementedError before the
    // handle is checked.
    if (!isListenableEvent(inEvent->mEventType)) return kAudio_UnimplementedError;
    return addRegistration(inListener, inObject, inEvent->mEventType, registrationKey(*inEvent));
}

OSStatus AUEventListenerRemoveEventType(AUEventListenerRef inListener, void* inObject,
                                        const AudioUnitEvent* inEvent) {
    if (inEvent == nullptr) return kAudio_ParamError;
    if (!isListenableEvent(inEvent->mEventType)) return kAudio_UnimplementedError;
    return removeRegistration(inListener, inObject, inEvent->mEventType, registrationKey(*inEvent));
}

// The unit is set first, and if that fails no event is posted. The event carries inValue, so
// listeners do not read the unit back.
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
    postParameterEvent(inSendingListener, inSendingObject, event, &inValue);
    return noErr;
}

// Announces a value change without a value.
OSStatus AUParameterListenerNotify(AUParameterListenerRef inSendingListener, void* inSendingObject,
                                   const AudioUnitParameter* inParameter) {
    if (inParameter == nullptr) return kAudio_ParamError;
    AudioUnitEvent event{};
    event.mEventType = kAudioUnitEvent_ParameterValueChange;
    event.mArgument.mParameter = *inParameter;
    return AUEventListenerNotify(inSendingListener, inSendingObject, &event);
}

// Property changes are refused here; they reach listeners only through forwardPropertyChange.
OSStatus AUEventListenerNotify(AUEventListenerRef inSendingListener, void* inSendingObject,
                               const AudioUnitEvent* inEvent) {
    if (inEvent == nullptr) return kAudio_ParamError;
    if (!isParameterEvent(inEvent->mEventType)) return kAudio_UnimplementedError;
    postParameterEvent(inSendingListener, inSendingObject, *inEvent, nullptr);
    return noErr;
}

} // extern "C"
