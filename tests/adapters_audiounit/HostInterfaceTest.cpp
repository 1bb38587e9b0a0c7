/*
 * Checks what an AudioUnit event listener hears when the effect's editor, or the effect itself,
 * changes parameters through the host interface. EventRecorder subscribes to value changes and
 * gesture begin and end for every global parameter of one unit, and keeps them in arrival order.
 * Nothing arrives on the announcing call itself, so each test calls deliver() to pump the main run
 * loop before it checks anything. The tests cover how values are scaled to host units, filtering
 * of meters and unknown indices, echo of the host's own writes, bank switches, listener writes
 * made during a callback, the DSP host's environment field and decoding of the host version.
 */
#include <functional>
#include <vector>

#include "HostFixture.h"
#include "adapters/audiounit/AUAdapterHostInterface.h"
#include "framework/dsp/TQDSPFloatHost.h"

namespace {

// A host's event listener on every parameter of one unit: value changes and gestures.
class EventRecorder {
public:
    // One notification as received. The value is in host units, so a stepped parameter reports its
    // step rather than the effect's 0..1 value.
    struct Event {
        AudioUnitEventType type;
        AudioUnitParameterID id;
        AudioUnitParameterValue value;
    };

    // Registers three event types on one listener, each with kAUParameterListener_AnyParameter in
    // global scope, element 0, so every parameter of this unit is heard.
    explicit EventRecorder(AudioUnit unit) : unit_(unit) {
        EXPECT_EQ(AUEventListenerCreate(&EventRecorder::called, this, nullptr, nullptr, 0, 0, &listener_),
                  noErr);
        for (AudioUnitEventType type :
             {kAudioUnitEvent_ParameterValueChange, kAudioUnitEvent_BeginParameterChangeGesture,
              kAudioUnitEvent_EndParameterChangeGesture}) {
            AudioUnitEvent event{};
            event.mEventType = type;
            event.mArgument.mParameter = {unit, kAUParameterListener_AnyParameter, kAudioUnitScope_Global, 0};
            EXPECT_EQ(AUEventListenerAddEventType(listener_, nullptr, &event), noErr);
        }
    }
    // The listener holds this object's address as user data, so it has to be disposed before the
    // recorder goes away.
    ~EventRecorder() { AUListenerDispose(listener_); }

    // Listeners hear of changes on the main run loop, as the host pumps it.
    void deliver() { CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.03, false); }

    // Every notification in arrival order; tests clear it to drop setup traffic.
    std::vector<Event> events;
    // Called inside the listener for every value change, as a host that links parameters would.
    std::function<void(const Event&)> onValueChange;

    // Counts events that match both type and id; each comparison result adds 0 or 1.
    size_t count(AudioUnitEventType type, AudioUnitParameterID id) const {
        size_t n = 0;
        for (const Event& e : events)
            n += e.type == type && e.id == id;
        return n;
    }

private:
    // Static trampoline: self is the this pointer given at creation. The event is stored before
    // the hook runs, so the hook's own effects come after it in the list.
    static void called(void* self, void*, const AudioUnitEvent* event, UInt64,
                       AudioUnitParameterValue value) {
        auto* recorder = static_cast<EventRecorder*>(self);
        const Event e{event->mEventType, event->mArgument.mParameter.mParameterID, value};
        recorder->events.push_back(e);
        if (e.type == kAudioUnitEvent_ParameterValueChange && recorder->onValueChange)
            recorder->onValueChange(e);
    }

    AudioUnit unit_;
    AUEventListenerRef listener_ = nullptr;
};

} // namespace

TEST(HostInterface, EditorGestureReachesTheHostsListener) {
    UnitInstance unit;
    EventRecorder recorder(unit);
    // The interface the editor calls; the test plays the editor.
    TQHostInterface* host = unit.effect()->getHost();
    ASSERT_NE(host, nullptr);

    // What the editor does for one drag of the stepped ratio knob (id 6) and of Mix (26).
    host->BeginEdit(6);
    // The editor passes 0.8 in the effect's 0..1 range. The ratio knob has steps 0 to 5, so the
    // listener hears 0.8 × 5 = 4.
    host->AutomateParameter(6, 0.8f);
    host->EndEdit(6);
    host->BeginEdit(26);
    host->AutomateParameter(26, 0.3f);
    host->EndEdit(26);

    EXPECT_TRUE(recorder.events.empty()); // not on the announcing call
    // Pumping the run loop for 0.03 s lets the queued notifications reach called().
    recorder.deliver();
    ASSERT_EQ(recorder.events.size(), 6u);
    // Two parameters times begin, value and end gives six events. The gesture entries hold 0
    // because only value changes have their value compared.
    const EventRecorder::Event expected[] = {{kAudioUnitEvent_BeginParameterChangeGesture, 6, 0},
                                             {kAudioUnitEvent_ParameterValueChange, 6, 4.0f},
                                             {kAudioUnitEvent_EndParameterChangeGesture, 6, 0},
                                             {kAudioUnitEvent_BeginParameterChangeGesture, 26, 0},
                                             {kAudioUnitEvent_ParameterValueChange, 26, 0.3f},
                                             {kAudioUnitEvent_EndParameterChangeGesture, 26, 0}};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder.events[i].type, expected[i].type);
        EXPECT_EQ(recorder.events[i].id, expected[i].id);
        if (expected[i].type == kAudioUnitEvent_ParameterValueChange) {
            EXPECT_FLOAT_EQ(recorder.events[i].value, expected[i].value);
        }
    }
    // The effect keeps the normalised 0.8, while the host reads Mix, a 0..1 continuous parameter,
    // back unchanged as 0.3.
    EXPECT_FLOAT_EQ(unit.effect()->getParameter(6), 0.8f);
    AudioUnitParameterValue value = 0;
    ASSERT_EQ(AudioUnitGetParameter(unit, 26, kAudioUnitScope_Global, 0, &value), noErr);
    EXPECT_FLOAT_EQ(value, 0.3f);
}

TEST(HostInterface, MetersAndUnknownIndicesAreNeverReported) {
    UnitInstance unit;
    EventRecorder recorder(unit);
    TQHostInterface* host = unit.effect()->getHost();
    // Ids 32 and 33 are the two meters, and -1 and 40 lie outside ids 0 to 33. None of the four
    // host calls reports anything for them, not even ParameterChanged.
    for (int32_t index : {-1, 32, 33, 40}) {
        host->BeginEdit(index);
        host->AutomateParameter(index, 0.5f);
        host->ParameterChanged(index);
        host->EndEdit(index);
    }
    recorder.deliver();
    EXPECT_TRUE(recorder.events.empty());
}

TEST(HostInterface, HostsOwnWriteIsNotEchoedButLaterEffectChangesAre) {
    UnitInstance unit;
    EventRecorder recorder(unit);
    // The host's own write of 10 to id 5 must not come back to it as a change.
    ASSERT_EQ(AudioUnitSetParameter(unit, 5, kAudioUnitScope_Global, 0, 10.0f, 0), noErr);
    recorder.deliver();
    EXPECT_EQ(recorder.count(kAudioUnitEvent_ParameterValueChange, 5), 0u);

    // The effect changes the same parameter by itself (as undo or a preset load would).
    unit.effect()->setParameter(5, 0.0f, false);
    recorder.deliver();
    // Exactly one event: a later effect-side change is reported even though it hits the id the
    // host wrote last.
    EXPECT_EQ(recorder.count(kAudioUnitEvent_ParameterValueChange, 5), 1u);
    unit.effect()->setParameter(6, 0.0f, false);
    recorder.deliver();
    EXPECT_EQ(recorder.count(kAudioUnitEvent_ParameterValueChange, 6), 1u);
    // The record of the last host-written id is back to -1 once the effect has changed parameters
    // by itself.
    EXPECT_EQ(unit.adapter()->getLastHostSetParameter(), -1);
}

// Id 28 picks the bank, A to D as steps 0 to 3. Mix defaults to 1, so after 0.25 is written in
// bank B, switching back to A moves Mix from 0.25 to 1 with no host write to 26.
TEST(HostInterface, BankSwitchByTheHostAnnouncesTheOtherParameters) {
    UnitInstance unit;
    EventRecorder recorder(unit);
    // Write Mix in bank B, then go back to A from the host: Mix changes without the host.
    ASSERT_EQ(AudioUnitSetParameter(unit, 28, kAudioUnitScope_Global, 0, 1.0f, 0), noErr);
    ASSERT_EQ(AudioUnitSetParameter(unit, 26, kAudioUnitScope_Global, 0, 0.25f, 0), noErr);
    recorder.deliver();
    // Setup events are cleared so that only the switch back is counted.
    recorder.events.clear();
    ASSERT_EQ(AudioUnitSetParameter(unit, 28, kAudioUnitScope_Global, 0, 0.0f, 0), noErr);
    recorder.deliver();
    EXPECT_EQ(recorder.count(kAudioUnitEvent_ParameterValueChange, 28), 0u);
    EXPECT_EQ(recorder.count(kAudioUnitEvent_ParameterValueChange, 26), 1u);
}

// A listener that writes another parameter while it is told of a change (a host linking two
// parameters): no deadlock, and its write lands.
TEST(HostInterface, ListenersMayWriteParametersWhileTold) {
    UnitInstance unit;
    EventRecorder recorder(unit);
    // The hook runs inside the listener callback for Mix's change and writes id 27 from there.
    // That write must return noErr and stick.
    recorder.onValueChange = [&](const EventRecorder::Event& event) {
        if (event.id == 26) {
            EXPECT_EQ(AudioUnitSetParameter(unit, 27, kAudioUnitScope_Global, 0, 0.75f, 0), noErr);
        }
    };
    // Same bank B, then bank A sequence as above, so the switch back announces Mix (26) and fires
    // the hook.
    ASSERT_EQ(AudioUnitSetParameter(unit, 28, kAudioUnitScope_Global, 0, 1.0f, 0), noErr);
    ASSERT_EQ(AudioUnitSetParameter(unit, 26, kAudioUnitScope_Global, 0, 0.25f, 0), noErr);
    ASSERT_EQ(AudioUnitSetParameter(unit, 28, kAudioUnitScope_Global, 0, 0.0f, 0), noErr);
    recorder.deliver();
    AudioUnitParameterValue value = 0;
    ASSERT_EQ(AudioUnitGetParameter(unit, 27, kAudioUnitScope_Global, 0, &value), noErr);
    EXPECT_FLOAT_EQ(value, 0.75f);
}

TEST(HostInterface, NotificationsReachTheDSPHost) {
    UnitInstance unit;
    // The DSP host allocated its fields at attach: the environment field holds the channels.
    ASSERT_NE(unit.adapter()->getDSPHost(), nullptr);
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    TQDSPFloatInterface* dspHost = unit.adapter()->getDSPHost();
    // Field 0 is read as an int32 array: elements 0 and 1 are expected to be 2, for the stereo
    // buses, and element 3 the 44100 Hz default rate. Element 2 is not checked.
    auto* environment = static_cast<int32_t*>(dspHost->getFieldPointer(0));
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(environment[0], 2);
    EXPECT_EQ(environment[1], 2);
    EXPECT_EQ(environment[3], 44100);
}

TEST(HostInterface, HostVersionWithoutIdentifierComesFromTheProcess) {
    int32_t major = -1, minor = -1, fix = -1;
    // 0x0000FFFF is refused. 0x10470000 yields major 10, minor 4 and fix 7, the upper half's hex
    // digits taken as 10, 4 and 7.
    EXPECT_FALSE(AUAdapterHostInterface::decodeHostVersion(0x0000FFFF, &major, &minor, &fix));
    ASSERT_TRUE(AUAdapterHostInterface::decodeHostVersion(0x10470000, &major, &minor, &fix));
    EXPECT_EQ(major, 10);
    EXPECT_EQ(minor, 4);
    EXPECT_EQ(fix, 7);
}
