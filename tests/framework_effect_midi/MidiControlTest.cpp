/*
 * Tests MIDI control on MidiTestEffect with a MidiRecordingHost. MIDI learn assigns the parameter
 * last touched by beginEdit to a controller and moves it when another controller arrives. Mapped
 * controllers drive their parameter through the host as a begin touch, automate, end touch
 * sequence. Channel mode messages (controllers 120 to 127) are filtered before the map and may
 * request all notes off, and sendAllNotesOff emits note-offs according to the channel mode.
 */
#include <gtest/gtest.h>

#include "MidiTestEffect.h"

namespace {

class MidiControl : public ::testing::Test {
protected:
    void SetUp() override {
        effect.attachHost(&host);
        host.calls.clear();
    }

    // The calls expected when a controller drives parameter index to value. The value sits only on
    // the automate call.
    std::vector<MidiHostCall> driven(int32_t index, float value) {
        return {{"beginTouch", index, 0}, {"automate", index, value}, {"endTouch", index, 0}};
    }

    MidiTestEffect effect;
    MidiRecordingHost host;
};

} // namespace

TEST_F(MidiControl, LearnAssignsTheTouchedParameterAndMovesItWithTheNextController) {
    effect.setMidiLearn(true);
    EXPECT_EQ(effect.getLearnTarget(), -1) << "switching learn on clears the target";
    effect.beginEdit(2);
    EXPECT_EQ(effect.getLearnTarget(), 2);

    effect.handleControlChange(20, 64.0f / 127.0f);
    EXPECT_EQ(effect.getMappedParameter(20), 2);
    EXPECT_EQ(host.calls, driven(2, 64.0f / 127.0f));

    // A second controller while learn is on takes the assignment from 20; learn stays on and keeps
    // its target.
    effect.handleControlChange(21, 1.0f);
    EXPECT_EQ(effect.getMappedParameter(20), -1);
    EXPECT_EQ(effect.getMappedParameter(21), 2);
    EXPECT_TRUE(effect.isMidiLearn());
    EXPECT_EQ(effect.getLearnTarget(), 2);

    // Learn off keeps the map.
    effect.setMidiLearn(false);
    host.calls.clear();
    effect.handleControlChange(21, 0.25f);
    EXPECT_EQ(host.calls, driven(2, 0.25f));
    EXPECT_EQ(effect.getMappedParameter(21), 2);
}

TEST_F(MidiControl, UnmappedOrInvalidTargetsAreIgnored) {
    effect.handleControlChange(20, 0.5f);
    // Map entries outside 0..3, including negative ones, and controllers outside 0..127 drive
    // nothing.
    effect.setMapEntry(30, 4); // one past the last parameter
    effect.handleControlChange(30, 0.5f);
    effect.setMapEntry(31, -7);
    effect.handleControlChange(31, 0.5f);
    effect.handleControlChange(-1, 0.5f);
    effect.handleControlChange(128, 0.5f);
    EXPECT_TRUE(host.calls.empty());

    // Learn with no touched parameter assigns nothing.
    effect.setMidiLearn(true);
    effect.handleControlChange(20, 0.5f);
    EXPECT_EQ(effect.getMappedParameter(20), -1);

    // Without a host a mapped controller changes nothing.
    effect.setMapEntry(40, 1);
    // After detaching, a mapped controller produces no host calls.
    effect.detachHost();
    effect.handleControlChange(40, 0.5f);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(MidiControl, ChannelModeMessagesNeverReachTheMap) {
    struct Case {
        int32_t controller;
        float value;
        bool requestsNotesOff;
    };
    const Case cases[] = {
        {123, 0.0f, true},  {123, 10.0f / 127.0f, false}, {120, 0.0f, true},  {120, 1.0f, false},
        {121, 0.0f, false}, {122, 0.0f, false},           {127, 0.0f, false},
    };
    // Learn is on with a target, so any of these controllers would be assigned if it reached the
    // map.
    effect.setMidiLearn(true);
    effect.beginEdit(1);
    for (const Case& c : cases) {
        effect.sendAllNotesOff(); // clears any earlier request
        effect.handleControlChange(c.controller, c.value);
        // Only 120 and 123 with value 0 request notes off, yet every controller from 120 up is
        // filtered.
        EXPECT_EQ(effect.isNotesOffRequested(), c.requestsNotesOff) << c.controller << " " << c.value;
        EXPECT_EQ(effect.getMappedParameter(c.controller), -1) << "learn must not take " << c.controller;
        EXPECT_TRUE(effect.filterChannelModeMessage(c.controller, c.value)) << c.controller;
    }
    // 119 is the highest ordinary controller and passes the filter.
    EXPECT_FALSE(effect.filterChannelModeMessage(119, 0.0f));
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(MidiControl, AllNotesOffGoesToEveryChannelOnceRequested) {
    EXPECT_FALSE(effect.sendAllNotesOff());
    EXPECT_TRUE(effect.events.empty()) << "nothing without a request";

    // allNotesOff only sets the request; sendAllNotesOff produces the events.
    effect.allNotesOff();
    const int32_t before = host.notifications;
    EXPECT_TRUE(effect.sendAllNotesOff());
    // 16 × 128 = 2048 events, ordered channel first, so event i has channel i / 128 and note i %
    // 128; for example, i = 130 gives channel 1, note 2.
    ASSERT_EQ(effect.events.size(), 16u * 128u);
    EXPECT_EQ(host.notifications - before, 16 * 128) << "each event is announced";
    for (size_t i = 0; i < effect.events.size(); ++i) {
        const TQMidiEvent& event = effect.events[i];
        ASSERT_EQ(event.channel, static_cast<int32_t>(i / 128));
        ASSERT_EQ(event.note, static_cast<int32_t>(i % 128));
        ASSERT_EQ(event.type, kTQMidiNoteOff);
        ASSERT_EQ(event.sampleOffset, 0);
        ASSERT_EQ(event.velocity, 0.0f);
    }
    EXPECT_EQ(effect.getLastMidiEvent()->channel, 15);
    EXPECT_FALSE(effect.sendAllNotesOff()) << "the request was cleared";

    // Single-channel mode: only the effect's channel; any other mode sends nothing but still clears.
    effect.events.clear();
    effect.channelMode = 0;
    effect.channel = 3;
    effect.requestAllNotesOff();
    EXPECT_TRUE(effect.sendAllNotesOff());
    // Mode 0 sends the 128 notes of the effect's channel only. Mode 2 sends none, still returns
    // true and clears the request.
    ASSERT_EQ(effect.events.size(), 128u);
    EXPECT_EQ(effect.events.front().channel, 3);
    effect.events.clear();
    effect.channelMode = 2;
    effect.requestAllNotesOff();
    EXPECT_TRUE(effect.sendAllNotesOff());
    EXPECT_TRUE(effect.events.empty());
    EXPECT_FALSE(effect.isNotesOffRequested());
}

TEST_F(MidiControl, AssignmentFromTheEditor) {
    // Assignment needs learn on and a target. Assigning to the controller that already holds the
    // parameter returns false, moving it frees the old controller, and out-of-range controllers
    // fail.
    EXPECT_FALSE(effect.assignLearnedParameter(10)) << "learn off";
    effect.setMidiLearn(true);
    EXPECT_FALSE(effect.assignLearnedParameter(10)) << "no target";
    effect.beginEdit(3);
    EXPECT_TRUE(effect.assignLearnedParameter(10));
    EXPECT_FALSE(effect.assignLearnedParameter(10)) << "already assigned there";
    EXPECT_TRUE(effect.assignLearnedParameter(11));
    EXPECT_EQ(effect.getMappedParameter(10), -1);
    EXPECT_EQ(effect.getMappedParameter(11), 3);
    EXPECT_FALSE(effect.assignLearnedParameter(128));
    EXPECT_FALSE(effect.assignLearnedParameter(-1));
    EXPECT_TRUE(host.calls.empty()) << "assignment drives nothing";
}

TEST_F(MidiControl, ControllerLookupAndReset) {
    effect.setMapEntry(9, 1);
    effect.setMapEntry(5, 1);
    effect.setMapEntry(6, 2);
    // Several controllers can map to one parameter, and lookup returns the lowest. Resetting 5
    // leaves 9, and −1 clears the whole map.
    EXPECT_EQ(effect.findControllerForParameter(1), 5) << "the lowest controller";
    EXPECT_EQ(effect.findControllerForParameter(0), -1);
    effect.resetControllerMap(5);
    EXPECT_EQ(effect.findControllerForParameter(1), 9);
    effect.resetControllerMap(-1);
    for (int32_t c = 0; c < 128; ++c)
        ASSERT_EQ(effect.getMappedParameter(c), -1);
    // A query for 128 gives -1.
    EXPECT_EQ(effect.getMappedParameter(128), -1);
    effect.resetControllerMap(500); // ignored
}
