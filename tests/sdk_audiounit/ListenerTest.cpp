/*
 * Tests the parameter and event listener API over PassThroughUnit. Listeners are created with a
 * callback and a refCon, and registered for parameter-value, gesture or property events. They are
 * called back only while the creating thread's run loop runs, which deliver() does for a short
 * slice. Heard records every call a listener receives, and can dispose another listener from
 * inside the callback. The tests cover sender exclusion, wildcard parameters, gesture filtering,
 * removal, disposal during a notification, and events raised on another thread.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <thread>
#include <vector>

#include "TestUnits.h"

namespace {

// Keeps each call's event type and value in arrival order, along with the object pointer the
// listener was registered with. disposeWhenCalled, when set, names a listener to dispose on the
// next call.
struct Heard {
    std::vector<std::pair<AudioUnitEventType, AudioUnitParameterValue>> events;
    std::vector<void*> objects;
    AUEventListenerRef disposeWhenCalled = nullptr;
};

void heard(void* refCon, void* object, const AudioUnitEvent* event, UInt64, AudioUnitParameterValue value) {
    auto* h = static_cast<Heard*>(refCon);
    h->events.emplace_back(event->mEventType, value);
    h->objects.push_back(object);
    // The field is cleared after disposing, so a later call does not dispose the same listener a
    // second time.
    if (h->disposeWhenCalled != nullptr) {
        AUListenerDispose(h->disposeWhenCalled);
        h->disposeWhenCalled = nullptr;
    }
}

// Builds an event addressed to one parameter on the global scope, element 0, with every other
// field zeroed.
AudioUnitEvent parameterEvent(AudioUnit unit, AudioUnitEventType type, AudioUnitParameterID id) {
    AudioUnitEvent event{};
    event.mEventType = type;
    event.mArgument.mParameter = {unit, id, kAudioUnitScope_Global, 0};
    return event;
}

// Listeners are called on their run loop (this thread's), as it runs.
void deliver() {
    // Runs this thread's run loop in the default mode for at most 0.03 seconds. Queued
    // notifications reach their callbacks only during such a run.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.03, false);
}

} // namespace

TEST(Listeners, ParameterSetTellsEveryListenerButTheSender) {
    UnitHandle unit(registerV2(&AUPlugInFactory<PassThroughUnit>::Create));
    Heard a, b, any;
    AUEventListenerRef listenerA = nullptr, listenerB = nullptr, listenerAny = nullptr;
    ASSERT_EQ(AUEventListenerCreate(&heard, &a, nullptr, nullptr, 0, 0, &listenerA), noErr);
    ASSERT_EQ(AUEventListenerCreate(&heard, &b, nullptr, nullptr, 0, 0, &listenerB), noErr);
    ASSERT_EQ(AUEventListenerCreate(&heard, &any, nullptr, nullptr, 0, 0, &listenerAny), noErr);
    int objectA = 0;
    const AudioUnitEvent change = parameterEvent(unit, kAudioUnitEvent_ParameterValueChange, 1);
    // listenerA registers with &objectA. A set sent as (listenerA, &objectA) is therefore the one
    // it must not hear.
    ASSERT_EQ(AUEventListenerAddEventType(listenerA, &objectA, &change), noErr);
    ASSERT_EQ(AUEventListenerAddEventType(listenerB, nullptr, &change), noErr);
    const AudioUnitEvent anyChange =
        parameterEvent(unit, kAudioUnitEvent_ParameterValueChange, kAUParameterListener_AnyParameter);
    ASSERT_EQ(AUEventListenerAddEventType(listenerAny, nullptr, &anyChange), noErr);

    const AudioUnitParameter parameter = change.mArgument.mParameter;
    // Because listenerA and objectA are the sender, a stays silent while b and the wildcard
    // listener each hear 0.25.
    ASSERT_EQ(AUParameterSet(listenerA, &objectA, &parameter, 0.25f, 0), noErr);
    deliver();
    EXPECT_TRUE(a.events.empty());
    ASSERT_EQ(b.events.size(), 1u);
    EXPECT_EQ(b.events[0].second, 0.25f);
    ASSERT_EQ(any.events.size(), 1u);

    // A notification carries the current value; other parameters reach only the wildcard.
    ASSERT_EQ(AUEventListenerNotify(nullptr, nullptr, &change), noErr);
    deliver();
    // A notify with no sender reaches a as well, carrying the 0.25 set earlier and the object a
    // registered with.
    ASSERT_EQ(a.events.size(), 1u);
    EXPECT_EQ(a.events[0].second, 0.25f);
    EXPECT_EQ(a.objects[0], &objectA);
    const AudioUnitEvent other = parameterEvent(unit, kAudioUnitEvent_ParameterValueChange, 2);
    ASSERT_EQ(AUEventListenerNotify(nullptr, nullptr, &other), noErr);
    deliver();
    // Parameter 2 is not b's registration, so b stays at two events, while the wildcard listener
    // reaches three.
    EXPECT_EQ(b.events.size(), 2u);
    EXPECT_EQ(any.events.size(), 3u);

    // Gestures reach only listeners of gestures.
    const AudioUnitEvent begin = parameterEvent(unit, kAudioUnitEvent_BeginParameterChangeGesture, 1);
    ASSERT_EQ(AUEventListenerAddEventType(listenerB, nullptr, &begin), noErr);
    // b now also hears gestures on parameter 1. a, registered only for value changes, stays at one
    // event.
    ASSERT_EQ(AUEventListenerNotify(nullptr, nullptr, &begin), noErr);
    deliver();
    ASSERT_EQ(b.events.size(), 3u);
    EXPECT_EQ(b.events[2].first, kAudioUnitEvent_BeginParameterChangeGesture);
    EXPECT_EQ(a.events.size(), 1u);

    // With b's value-change registration removed, a set with no sender reaches a, now at two
    // events, but not b.
    ASSERT_EQ(AUEventListenerRemoveEventType(listenerB, nullptr, &change), noErr);
    ASSERT_EQ(AUParameterSet(nullptr, nullptr, &parameter, 0.5f, 0), noErr);
    deliver();
    EXPECT_EQ(b.events.size(), 3u);
    EXPECT_EQ(a.events.size(), 2u);

    // A set the unit refuses tells nobody.
    const AudioUnitParameter unknown{unit, 9, kAudioUnitScope_Global, 0};
    EXPECT_EQ(AUParameterSet(nullptr, nullptr, &unknown, 0.5f, 0), kAudioUnitErr_InvalidParameter);
    deliver();
    // A property-change event passed to notify is refused with kAudio_UnimplementedError.
    const AudioUnitEvent property{kAudioUnitEvent_PropertyChange, {}};
    EXPECT_EQ(AUEventListenerNotify(nullptr, nullptr, &property), kAudio_UnimplementedError);

    for (AUEventListenerRef listener : {listenerA, listenerB, listenerAny})
        EXPECT_EQ(AUListenerDispose(listener), noErr);
    // Disposing a listener a second time reports kAudio_ParamError.
    EXPECT_EQ(AUListenerDispose(listenerA), kAudio_ParamError);
}

TEST(Listeners, ParameterListenersAndDisposalWhileCalled) {
    UnitHandle unit(registerV2(&AUPlugInFactory<PassThroughUnit>::Create));
    std::vector<AudioUnitParameterValue> values;
    AUParameterListenerRef parameterListener = nullptr;
    // The parameter-listener callback appends each value it hears to the vector passed as refCon.
    ASSERT_EQ(AUListenerCreate(
                  [](void* refCon, void*, const AudioUnitParameter*, AudioUnitParameterValue value) {
                      static_cast<std::vector<AudioUnitParameterValue>*>(refCon)->push_back(value);
                  },
                  &values, nullptr, nullptr, 0, &parameterListener),
              noErr);
    const AudioUnitParameter parameter{unit, 0, kAudioUnitScope_Global, 0};
    ASSERT_EQ(AUListenerAddParameter(parameterListener, nullptr, &parameter), noErr);

    // Two listeners that each dispose the other when called: the notification finishes safely.
    Heard first, second;
    AUEventListenerRef one = nullptr, two = nullptr;
    ASSERT_EQ(AUEventListenerCreate(&heard, &first, nullptr, nullptr, 0, 0, &one), noErr);
    ASSERT_EQ(AUEventListenerCreate(&heard, &second, nullptr, nullptr, 0, 0, &two), noErr);
    // The test expects one to be called first. Its callback disposes two, which then receives
    // nothing for the same notification.
    first.disposeWhenCalled = two;
    const AudioUnitEvent change = parameterEvent(unit, kAudioUnitEvent_ParameterValueChange, 0);
    ASSERT_EQ(AUEventListenerAddEventType(one, nullptr, &change), noErr);
    ASSERT_EQ(AUEventListenerAddEventType(two, nullptr, &change), noErr);

    ASSERT_EQ(AUParameterSet(nullptr, nullptr, &parameter, 0.5f, 0), noErr);
    deliver();
    EXPECT_EQ(values, std::vector<AudioUnitParameterValue>{0.5f});
    EXPECT_EQ(first.events.size(), 1u);
    EXPECT_TRUE(second.events.empty());
    // two was disposed inside the callback, so disposing it again is an error.
    EXPECT_EQ(AUListenerDispose(two), kAudio_ParamError);

    const AudioUnitEvent begin = parameterEvent(unit, kAudioUnitEvent_BeginParameterChangeGesture, 0);
    // A gesture event does not reach the plain parameter listener, so values keeps one entry.
    ASSERT_EQ(AUEventListenerNotify(nullptr, nullptr, &begin), noErr);
    deliver();
    EXPECT_EQ(values.size(), 1u);
    EXPECT_EQ(AUListenerRemoveParameter(parameterListener, nullptr, &parameter), noErr);
    // Once the parameter is removed, the 0.75 set no longer reaches the parameter listener.
    ASSERT_EQ(AUParameterSet(nullptr, nullptr, &parameter, 0.75f, 0), noErr);
    deliver();
    EXPECT_EQ(values.size(), 1u);
    EXPECT_EQ(AUListenerDispose(parameterListener), noErr);
    EXPECT_EQ(AUListenerDispose(one), noErr);
}

TEST(Listeners, EventsFromAnotherThreadAndPropertyChangesArriveOnTheListenersRunLoop) {
    UnitHandle unit(registerV2(&AUPlugInFactory<PassThroughUnit>::Create));
    // Records each callback's event type and calling thread, so the test can check both the order
    // and where callbacks run.
    struct Seen {
        std::vector<AudioUnitEventType> types;
        std::vector<pthread_t> threads;
    } seen;
    AUEventListenerRef listener = nullptr;
    ASSERT_EQ(AUEventListenerCreate(
                  [](void* refCon, void*, const AudioUnitEvent* event, UInt64, AudioUnitParameterValue) {
                      auto* s = static_cast<Seen*>(refCon);
                      s->types.push_back(event->mEventType);
                      s->threads.push_back(pthread_self());
                  },
                  &seen, nullptr, nullptr, 0, 0, &listener),
              noErr);
    const AudioUnitEvent change = parameterEvent(unit, kAudioUnitEvent_ParameterValueChange, 0);
    ASSERT_EQ(AUEventListenerAddEventType(listener, nullptr, &change), noErr);
    AudioUnitEvent frames{};
    frames.mEventType = kAudioUnitEvent_PropertyChange;
    // Also registers for the global maximum-frames property on element 0, next to the value
    // change.
    frames.mArgument.mProperty = {unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0};
    ASSERT_EQ(AUEventListenerAddEventType(listener, nullptr, &frames), noErr);

    // A render thread announces; the listener is called here, only once this thread's run loop runs.
    std::thread render([&] {
        const AudioUnitParameter parameter = change.mArgument.mParameter;
        EXPECT_EQ(AUParameterSet(nullptr, nullptr, &parameter, 0.5f, 0), noErr);
    });
    // Joining first ensures the set has finished before this thread runs its loop, so nothing has
    // been delivered yet.
    render.join();
    const UInt32 maxFrames = 256;
    ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                                   &maxFrames, sizeof maxFrames),
              noErr);
    // Both the render-thread set and the property set stay queued until deliver() runs the loop.
    EXPECT_TRUE(seen.types.empty());
    deliver();
    const std::vector<AudioUnitEventType> expected{kAudioUnitEvent_ParameterValueChange,
                                                   kAudioUnitEvent_PropertyChange};
    // Both events arrive in the order they were raised, and each one on the test thread.
    EXPECT_EQ(seen.types, expected);
    for (pthread_t thread : seen.threads)
        EXPECT_TRUE(pthread_equal(thread, pthread_self()));

    // Once the registration goes, the unit's change is no longer heard.
    ASSERT_EQ(AUEventListenerRemoveEventType(listener, nullptr, &frames), noErr);
    ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                                   &maxFrames, sizeof maxFrames),
              noErr);
    // Only the property registration was removed, so setting the property again adds no event.
    deliver();
    EXPECT_EQ(seen.types.size(), 2u);
    EXPECT_EQ(AUListenerDispose(listener), noErr);
}
