/*
 * Exercises the shared effect base through TestEffect and a RecordingHost, comparing the exact
 * host calls each action produces. The fixture attaches the host in SetUp and then clears the log,
 * so every expectation sees only the calls its own test causes. The tests cover value snapping and
 * clamping, invalid indices, display text with a unit, undo coalescing driven by a fake
 * millisecond clock, banks with copy and paste, MIDI learn, and the default host interface's
 * forwarding and version parsing. Tests that install the fake clock depend on TearDown to remove
 * it again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestEffect.h"
#include "framework/effect/TQDefaultHostInterface.h"
#include "framework/effect/TQUndoHistory.h"
#include "framework/platform/TQPlatform.h"

namespace {

// Fake time source: tests set it directly before each gesture, so the undo coalescing window can
// be crossed or not without waiting.
uint32_t fakeNow = 0;
uint32_t fakeClock() {
    return fakeNow;
}

class EffectBase : public ::testing::Test {
protected:
    void SetUp() override {
        effect.attachHost(&host);
        // Attaching already logs its own announcements; clearing them keeps them out of every
        // test's expected call list.
        host.calls.clear();
    }
    // Removes the fake clock after each test, including a failed one, so it does not carry into
    // later tests.
    void TearDown() override { setMillisecondClockForTesting(nullptr); }

    TestEffect effect;
    RecordingHost host;
};

} // namespace

// Parameter 1 has three steps, so stored values snap to 0, 0.5 and 1: 0.4 × 2 = 0.8 rounds to step
// 1, which is 0.5.
TEST_F(EffectBase, SteppedValuesSnapAndOnlyARealChangeNotifies) {
    const uint16_t before = effect.getChangeCount();
    effect.setParameter(1, 0.4f, false);
    EXPECT_FLOAT_EQ(effect.getParameter(1), 0.5f);
    // Only a real change produces the notify with code 2 for the parameter. The changed call
    // follows it.
    EXPECT_EQ(host.calls, (std::vector<HostCall>{{"notify", 2, 1}, {"changed", 0, 1}}));

    host.calls.clear();
    // 0.6 × 2 = 1.2 also rounds to step 1, so nothing changes and no notify is sent. The changed
    // call and the change count still happen, so the count ends two above its start.
    effect.setParameter(1, 0.6f, false);
    EXPECT_FLOAT_EQ(effect.getParameter(1), 0.5f);
    EXPECT_EQ(host.calls, (std::vector<HostCall>{{"changed", 0, 1}}));
    EXPECT_EQ(effect.getChangeCount(), static_cast<uint16_t>(before + 2));
}

TEST_F(EffectBase, OutOfRangeValuesAreClampedAndNaNBecomesZero) {
    const struct {
        float in;
        float stored;
    } cases[] = {{-0.5f, 0.0f},
                 {1.7f, 1.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f},
                 {0.3f, 0.3f}};
    for (const auto& c : cases) {
        // Storing 0.7 first makes each case a real change, so a clamp result can't match only
        // because it equals the previous value.
        effect.setParameter(3, 0.7f, false);
        effect.setParameter(3, c.in, false);
        EXPECT_EQ(effect.getParameter(3), c.stored) << c.in;
    }
    effect.setParameter(1, std::numeric_limits<float>::quiet_NaN(), false);
    EXPECT_EQ(effect.getParameter(1), 0.0f);
    // NaN maps to step 0, and a huge value clamps to the last step, 2. Steps outside 0..2 map back
    // to value 0.
    EXPECT_EQ(effect.valueToStep(1, std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(effect.valueToStep(1, 1e30f), 2);
    EXPECT_EQ(effect.stepToValue(1, 3), 0.0f);
    EXPECT_EQ(effect.stepToValue(1, -1), 0.0f);
}

TEST_F(EffectBase, InvalidIndicesTouchNothingButStillReportTheCall) {
    // Negative, one-past-the-end and very large indices must leave every per-parameter store
    // untouched, yet setParameter still reports changed with the bad index.
    for (int32_t index : {-1, 4, 1 << 20}) {
        host.calls.clear();
        effect.setParameter(index, 0.5f, true);
        EXPECT_EQ(host.calls, (std::vector<HostCall>{{"changed", 0, index}}));
        EXPECT_EQ(effect.getParameter(index), 0.0f);
        effect.setParameterLocked(index, true);
        EXPECT_FALSE(effect.isParameterLocked(index));
        effect.setParameterUserInt(index, 7);
        EXPECT_EQ(effect.getParameterUserInt(index), 0);
        // The buffer starts non-empty, which proves the display call writes an empty string for a
        // bad index.
        char text[8] = "x";
        effect.getParameterDisplay(index, text, 7);
        EXPECT_STREQ(text, "");
    }
}

TEST_F(EffectBase, IdentifiersResolveToIndices) {
    // A four-character identifier resolves to its parameter. A plain number that is a valid index
    // resolves to itself. An unknown identifier gives -1.
    EXPECT_EQ(effect.getParameterIndex(TQFourCC("Mode")), 1);
    EXPECT_EQ(effect.getParameterIndex(3), 3);
    EXPECT_EQ(effect.getParameterIndex(TQFourCC("Nope")), -1);
}

TEST_F(EffectBase, UnitIsAppendedOnlyWhenItFitsWhole) {
    // The limit of 16 excludes the terminator, hence 17 bytes.
    char buffer[17];
    effect.display = "123456789012"; // 12 characters + " Hz" = 15 <= 16
    effect.getParameterDisplayWithUnit(0, buffer, 16);
    EXPECT_STREQ(buffer, "123456789012 Hz");
    effect.display = "12345678901234"; // 14 characters: " Hz" would need 17
    effect.getParameterDisplayWithUnit(0, buffer, 16);
    EXPECT_STREQ(buffer, "12345678901234");
    effect.display = "1234567890123"; // 13 + 3 = 16 exactly
    effect.getParameterDisplayWithUnit(0, buffer, 16);
    EXPECT_STREQ(buffer, "1234567890123 Hz");
    // With no room for the unit, the text alone is cut to the 16-character limit.
    effect.display = "12345678901234567890"; // longer than the buffer: cut, never overflowed
    effect.getParameterDisplayWithUnit(0, buffer, 16);
    EXPECT_STREQ(buffer, "1234567890123456");
}

TEST_F(EffectBase, GesturesCoalesceIntoOneUndoStepPerPause) {
    setMillisecondClockForTesting(&fakeClock);
    effect.features = kTQFeatureUndo;
    TestEffect undoable;
    undoable.features = kTQFeatureUndo;
    undoable.attachHost(&host);
    TQUndoHistory* history = undoable.getUndoHistory();
    ASSERT_NE(history, nullptr);

    // Three drags of parameter 3: two close together, one after a pause.
    fakeNow = 10000;
    // Each beginEdit starts a gesture; whether its setParameter opens a new undo entry depends on
    // the time since the last one.
    undoable.beginEdit(3);
    undoable.setParameter(3, 0.4f, true);
    const int32_t afterFirst = history->getCurrentEntry();
    // 500 ms later the drag merges into the entry just made.
    fakeNow += 500;
    undoable.beginEdit(3);
    undoable.setParameter(3, 0.5f, true);
    EXPECT_EQ(history->getCurrentEntry(), afterFirst);
    // A 1500 ms gap exceeds the coalescing window, so a new entry follows.
    fakeNow += 1500;
    undoable.beginEdit(3);
    undoable.setParameter(3, 0.6f, true);
    EXPECT_EQ(history->getCurrentEntry(), afterFirst + 1);

    // The first undo returns to the end of the merged drags (0.5). The second undo returns to the
    // default 0.25 from before any drag.
    undoable.undo();
    EXPECT_FLOAT_EQ(undoable.getParameter(3), 0.5f);
    undoable.undo();
    EXPECT_FLOAT_EQ(undoable.getParameter(3), 0.25f);
    undoable.redo();
    undoable.redo();
    EXPECT_FLOAT_EQ(undoable.getParameter(3), 0.6f);

    // A stepped parameter records at every gesture, even at once.
    const int32_t entry = history->getCurrentEntry();
    // Stepped parameter: two gestures at the same instant still give two separate entries.
    undoable.beginEdit(1);
    undoable.setParameter(1, 1.0f, true);
    undoable.beginEdit(1);
    undoable.setParameter(1, 0.0f, true);
    EXPECT_EQ(history->getCurrentEntry(), entry + 2);
}

TEST_F(EffectBase, UndoAfterTheRingWrappedNeverJumpsToANewerState) {
    setMillisecondClockForTesting(&fakeClock);
    TestEffect undoable;
    undoable.features = kTQFeatureUndo;
    undoable.attachHost(&host);
    // 40 distinct steps: more than the ring holds.
    for (int32_t step = 1; step <= 40; ++step) {
        // 2000 ms between steps keeps every edit a separate entry, so the ring fills past its
        // capacity.
        fakeNow += 2000;
        undoable.beginEdit(3);
        undoable.setParameter(3, static_cast<float>(step) / 100.0f, true);
    }
    float previous = undoable.getParameter(3);
    int32_t undone = 0;
    // Undo until the value stops changing. Each edit raised the value, so every successful undo
    // must lower it.
    for (int32_t i = 0; i < 64; ++i) {
        undoable.undo();
        const float now = undoable.getParameter(3);
        if (now == previous) break;
        EXPECT_LT(now, previous) << "undo went forward in time";
        previous = now;
        ++undone;
    }
    // Only kRingSize - 1 undos succeed, since the oldest state kept in the ring is the floor.
    EXPECT_EQ(undone, TQUndoHistory::kRingSize - 1);
}

TEST_F(EffectBase, LockedParametersIgnoreSetAndResetButTakeAPaste) {
    effect.setParameter(3, 0.9f, false);
    // The copy buffer now holds 0.9 for parameter 3.
    effect.copyBankToBuffer();
    effect.setParameter(3, 0.1f, false);
    effect.setParameterLocked(3, true);
    effect.setParameter(3, 0.5f, false);
    EXPECT_FLOAT_EQ(effect.getParameter(3), 0.1f);
    // A reset to defaults skips the locked parameter just as setParameter does.
    effect.resetBankToDefaults();
    EXPECT_FLOAT_EQ(effect.getParameter(3), 0.1f);
    // Paste is the one path that still writes a locked parameter.
    effect.pasteBufferToBank();
    EXPECT_FLOAT_EQ(effect.getParameter(3), 0.9f);
}

TEST_F(EffectBase, BanksKeepTheirOwnValuesAndGlobalsAreShared) {
    effect.setParameter(3, 0.8f, false);
    effect.setParameter(2, 0.6f, false);
    host.calls.clear();
    // Switching banks reports changed for all four parameters.
    effect.selectBank(1);
    EXPECT_EQ(host.count("changed"), 4);
    EXPECT_TRUE(effect.isBankChanged());
    // Bank 1 still holds the default 0.25 for parameter 3, while global parameter 2 keeps 0.6
    // across banks.
    EXPECT_FLOAT_EQ(effect.getParameter(3), 0.25f);
    EXPECT_FLOAT_EQ(effect.getParameter(2), 0.6f);
    // An out-of-range bank number is ignored and bank 1 stays current.
    effect.selectBank(5);
    EXPECT_EQ(effect.getCurrentBank(), 1);
    effect.selectBank(0);
    EXPECT_FLOAT_EQ(effect.getParameter(3), 0.8f);

    // Paste before any copy changes nothing and announces nothing.
    TestEffect fresh;
    RecordingHost freshHost;
    fresh.attachHost(&freshHost);
    freshHost.calls.clear();
    fresh.pasteBufferToBank();
    EXPECT_TRUE(freshHost.calls.empty());
}

TEST_F(EffectBase, MidiLearnMovesTheAssignmentToTheLastController) {
    effect.setMidiLearn(true);
    effect.beginEdit(3);
    // With learn on and parameter 3 touched, controller 20 takes the assignment, and the gesture
    // is closed with endTouch.
    effect.handleControlChange(20, 64.0f / 127.0f);
    EXPECT_EQ(effect.getMappedParameter(20), 3);
    EXPECT_EQ(host.calls.back(), (HostCall{"endTouch", 0, 3}));
    // Another controller while learn is still on moves the assignment, freeing controller 20.
    effect.handleControlChange(21, 0.0f);
    EXPECT_EQ(effect.getMappedParameter(20), -1);
    EXPECT_EQ(effect.getMappedParameter(21), 3);
    EXPECT_EQ(effect.findControllerForParameter(3), 21);

    effect.setMidiLearn(false);
    host.calls.clear();
    // With learn off, the mapped controller drives its parameter as a begin touch, automate, end
    // touch sequence.
    effect.handleControlChange(21, 1.0f);
    EXPECT_EQ(host.calls,
              (std::vector<HostCall>{{"beginTouch", 0, 3}, {"automate", 0, 3}, {"endTouch", 0, 3}}));

    host.calls.clear();
    // Controllers 121 and 123 are MIDI channel mode messages and never reach the host. Only 123
    // with value 0 requests all notes off, and sending then notifies once per channel and note, 16
    // × 128.
    effect.handleControlChange(121, 0.0f);
    effect.handleControlChange(123, 10.0f / 127.0f);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_FALSE(effect.sendAllNotesOff());
    effect.handleControlChange(123, 0.0f);
    EXPECT_TRUE(effect.sendAllNotesOff());
    EXPECT_EQ(host.count("notify"), 16 * 128);
}

TEST(DefaultHostInterface, ForwardsToTheInnerInterfaceElseToTheEffect) {
    // With an effect and no inner interface, automation writes straight into the effect. With an
    // inner interface, calls are passed on unchanged.
    TestEffect effect;
    TQDefaultHostInterface outer(&effect, nullptr);
    effect.attachHost(&outer);
    outer.AutomateParameter(3, 0.75f);
    EXPECT_FLOAT_EQ(effect.getParameter(3), 0.75f);

    RecordingHost inner;
    TQDefaultHostInterface view(nullptr, &inner);
    view.BeginTouch(2);
    view.NotifyDsp(14, -1);
    EXPECT_EQ(inner.calls, (std::vector<HostCall>{{"beginTouch", 0, 2}, {"notify", 14, -1}}));
    char name[8];
    // A limit of 7 with an 8-byte buffer; "Test" fits whole.
    EXPECT_TRUE(view.GetHostName(name, 7));
    EXPECT_STREQ(name, "Test");
}

TEST(DefaultHostInterface, ParsesVersionTexts) {
    // Missing parts read as 0. A non-numeric middle part gives 0 without stopping the parse of the
    // part after it.
    const struct {
        const char* text;
        int32_t major, minor, fix;
    } cases[] = {{"10.4", 10, 4, 0}, {"2.1.3", 2, 1, 3}, {"", 0, 0, 0}, {"7", 7, 0, 0}, {"1.x.5", 1, 0, 5}};
    for (const auto& c : cases) {
        int32_t major = -1, minor = -1, fix = -1;
        TQDefaultHostInterface::parseVersionText(c.text, &major, &minor, &fix);
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
        EXPECT_EQ(fix, c.fix) << c.text;
    }
}
