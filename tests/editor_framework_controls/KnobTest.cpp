// Knob gestures through VSTGUI's event dispatch: drag, fine drag, reset-click, wheel, keys.
#include <functional>

#include "ControlTestSupport.h"
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/controls/CTQAnimKnob.h"
#include "editor/framework/controls/CTQAnimSlider.h"
#include "editor/framework/controls/CTQTextSlider.h"
#include "product/editor/CTQSlowAnimKnob.h"
#include "vstgui/lib/cframe.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;
using EditorEvents::MouseButton;

namespace {

constexpr int32_t kContinuous = 4; // a continuous parameter with default 0

class KnobTest : public ControlTest {
protected:
    CTQAnimKnob* addKnob(int32_t frames, float value, int32_t tag = kContinuous) {
        effect.setParameter(tagIndex(tag), value, true);
        auto strip = owned(makeKnobStrip(frames, 40));
        return add(new CTQAnimKnob(CRect(20, 20, 60, 60), editor.get(), tag, frames, strip));
    }
};

} // namespace

// Moving a quarter of the drag length right and a quarter up from 0 gives 0.5, so horizontal and
// vertical distances add. The fine key makes the same distance count a quarter: 0.4 of the length
// under fine adds 0.1. Fine pressed or released mid-drag must keep the value, so the anchor is
// rebased at that point.
TEST_F(KnobTest, FullRangeTakesTheDragLengthAndFineRebasesWithoutAJump) {
    CTQAnimKnob* knob = addKnob(24, 0.0f);
    ASSERT_NEAR(knob->dragLength(false), 166.667, 0.001);
    const double full = knob->dragLength(false);
    const CPoint start = centreOf(knob);

    // True means the knob took the press, so the moves that follow are routed to it as one
    // gesture.
    ASSERT_TRUE(EditorEvents::mouseDown(frame(), start));
    // Right and up count alike: a quarter of the length each way is half the range.
    EditorEvents::mouseMove(frame(), CPoint(start.x + full / 4, start.y - full / 4));
    EXPECT_NEAR(knob->getValue(), 0.5, 1e-4);

    // This is where the pointer already is: only the fine key changes, so any change in value here
    // would be a jump caused by the modifier alone.
    const CPoint rebased(start.x + full / 4, start.y - full / 4);
    EditorEvents::mouseMove(frame(), rebased, MouseButton::Left, fineKey());
    EXPECT_NEAR(knob->getValue(), 0.5, 1e-4) << "pressing fine must not jump";
    // Under fine, 4 × 0.1 of the drag length is a tenth of the range: 0.5 becomes 0.6.
    EditorEvents::mouseMove(frame(), CPoint(rebased.x + full * 4 * 0.1, rebased.y), MouseButton::Left,
                            fineKey());
    EXPECT_NEAR(knob->getValue(), 0.6, 1e-4) << "fine is four times slower";
    const CPoint released(rebased.x + full * 4 * 0.1, rebased.y);
    EditorEvents::mouseMove(frame(), released);
    EXPECT_NEAR(knob->getValue(), 0.6, 1e-4) << "releasing fine must not jump";
    // Without fine again, 0.1 of the length adds 0.1: 0.6 becomes 0.7.
    EditorEvents::mouseMove(frame(), CPoint(released.x + full * 0.1, released.y));
    EXPECT_NEAR(knob->getValue(), 0.7, 1e-4);
    EditorEvents::mouseUp(frame(), CPoint(released.x + full * 0.1, released.y));

    EXPECT_NEAR(effect.getParameter(kContinuous), 0.7, 1e-4);
    const auto sequence = host.sequence();
    // The check runs from the first beginTouch/beginEdit to the last endEdit/endTouch. edits() of
    // 1 shows that a drag with several moves counts as one edit.
    ASSERT_GE(sequence.size(), 5u);
    EXPECT_EQ(sequence[1], "beginTouch 4");
    EXPECT_EQ(sequence[2], "beginEdit 4");
    EXPECT_EQ(sequence[sequence.size() - 2], "endEdit 4");
    EXPECT_EQ(sequence.back(), "endTouch 4");
    EXPECT_EQ(edits(), 1);
}

TEST_F(KnobTest, ResetClickTogglesBetweenDefaultAndPreviousValue) {
    // Parameter 0 has the default 0.5; each control class takes the same toggle.
    const std::vector<std::pair<const char*, std::function<CControl*()>>> controls = {
        {"knob", [&] { return addKnob(24, 0.8f, 0); }},
        {"slider",
         [&] {
             auto strip = owned(makeSwitchStrip(24, 20, 40));
             return add(new CTQAnimSlider(CRect(80, 20, 100, 60), editor.get(), 0, 24, strip));
         }},
        {"text slider", [&] { return add(new CTQTextSlider(CRect(120, 20, 180, 40), editor.get(), 0)); }},
    };
    for (const auto& [name, make] : controls) {
        SCOPED_TRACE(name);
        // The previous control's three clicks left parameter 0 at its default 0.5, so each pass
        // starts again from 0.8.
        effect.setParameter(0, 0.8f, true);
        CControl* control = make();
        ASSERT_FLOAT_EQ(control->getValue(), 0.8f);
        const int32_t editsBefore = edits();
        // Starting at 0.8, the first reset-click goes to the default 0.5, the second back to the
        // remembered 0.8, and the third to the default again.
        const float expected[] = {0.5f, 0.8f, 0.5f};
        for (float value : expected) {
            EditorEvents::click(frame(), centreOf(control), MouseButton::Left, resetKey());
            EXPECT_FLOAT_EQ(control->getValue(), value);
            EXPECT_FLOAT_EQ(effect.getParameter(0), value);
        }
        EXPECT_EQ(edits() - editsBefore, 3) << "each reset-click is one edit";
        control->setVisible(false); // out of the next control's way
    }
}

TEST_F(KnobTest, WheelStepsFollowTheFrameCount) {
    struct Case {
        const char* name;
        int32_t frames;
        bool slow;
        bool fine;
        float expectedStep;
    };
    // The step is in frames over (frames − 1). With 24 frames a notch is one frame, 1/23, and fine
    // does not shrink it. With 91 frames a notch is 2/90 and fine is a quarter of that, 0.5/90.
    // The slow knob steps 0.4/23, or 0.1/23 under fine. A single frame gives no step and no edit.
    const Case cases[] = {
        {"24 frames: one frame a notch", 24, false, false, 1.0f / 23},
        {"24 frames: fine changes nothing", 24, false, true, 1.0f / 23},
        {"91 frames: two increments", 91, false, false, 2.0f / 90},
        {"91 frames: fine divides", 91, false, true, 0.5f / 90},
        {"slow knob", 24, true, false, 0.4f / 23},
        {"slow knob, fine", 24, true, true, 0.1f / 23},
        {"one frame: nothing to step", 1, false, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effect.setParameter(kContinuous, 0.5f, true);
        auto strip = owned(makeKnobStrip(c.frames, 40));
        CTQAnimKnob* knob =
            c.slow ? new CTQSlowAnimKnob(CRect(20, 20, 60, 60), editor.get(), kContinuous, c.frames, strip)
                   : new CTQAnimKnob(CRect(20, 20, 60, 60), editor.get(), kContinuous, c.frames, strip);
        add(knob);
        // Clearing the host record before the first notch makes the edit check read this case
        // alone.
        host.clear();
        EditorEvents::wheel(frame(), centreOf(knob), 1.0, c.fine ? fineKey() : Modifiers());
        EXPECT_NEAR(knob->getValue(), 0.5f + c.expectedStep, 1e-5);
        EXPECT_EQ(edits(), c.expectedStep != 0.0f ? 1 : 0);
        // One notch up then two down ends one step below 0.5, so a delta of −2 moves two steps.
        EditorEvents::wheel(frame(), centreOf(knob), -2.0, c.fine ? fineKey() : Modifiers());
        EXPECT_NEAR(knob->getValue(), 0.5f - c.expectedStep, 1e-5);
        knob->setVisible(false);
    }
}

TEST_F(KnobTest, NavigationKeysStepAndOtherKeysDoNothing) {
    struct Case {
        int32_t frames;
        VirtualKey key;
        bool shift;
        float expectedFrames; // in wheel increments
    };
    // Values are in frames over (frames − 1). With 24 frames, arrows and page keys move one frame.
    // With 91 frames, a plain arrow moves 0.1 and Shift makes it a whole step. Page keys move a
    // whole step, and Shift makes them 0.1. Return and Space do nothing.
    const Case cases[] = {
        {24, VirtualKey::Right, false, 1},  {24, VirtualKey::Up, false, 1},
        {24, VirtualKey::Left, false, -1},  {24, VirtualKey::Down, false, -1},
        {24, VirtualKey::PageUp, false, 1}, {24, VirtualKey::PageDown, false, -1},
        {91, VirtualKey::Up, false, 0.1f},  {91, VirtualKey::Up, true, 1},
        {91, VirtualKey::PageUp, false, 1}, {91, VirtualKey::PageDown, true, -0.1f},
        {24, VirtualKey::Return, false, 0}, {24, VirtualKey::Space, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.frames << " frames, key " << static_cast<int>(c.key) << " shift " << c.shift);
        CTQAnimKnob* knob = addKnob(c.frames, 0.5f);
        EditorEvents::focus(frame(), knob);
        EditorEvents::keyDown(frame(), c.key, c.shift ? Modifiers(ModifierKey::Shift) : Modifiers());
        // For example, 91 frames and Up without Shift expects 0.5 + 0.1/90.
        EXPECT_NEAR(knob->getValue(), 0.5f + c.expectedFrames / static_cast<float>(c.frames - 1), 1e-5);
        // Focus is cleared before the knob is hidden, so the next case's keys reach only its own
        // knob.
        frame()->setFocusView(nullptr);
        knob->setVisible(false);
    }
    CTQAnimKnob* knob = addKnob(24, 0.5f);
    EditorEvents::focus(frame(), knob);
    EditorEvents::keyDown(frame(), U'a');
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
}

TEST_F(KnobTest, ClicksAndWheelOutsideTheHitAreaPassThrough) {
    CTQAnimKnob* knob = addKnob(24, 0.5f);
    knob->setHitArea(CRect(10, 10, 30, 30)); // the middle of the 40 x 40 knob
    // The hit area is in the knob's own coordinates. Frame point (22, 22) is (2, 2) inside the
    // knob, outside (10, 10, 30, 30), so the press and the wheel go unhandled. The centre (40, 40)
    // is (20, 20) inside the knob, in the hit area.
    EXPECT_FALSE(EditorEvents::mouseDown(frame(), CPoint(22, 22)));
    EditorEvents::mouseUp(frame(), CPoint(22, 22));
    EXPECT_FALSE(EditorEvents::wheel(frame(), CPoint(22, 22), 1.0));
    EXPECT_EQ(edits(), 0);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
    EXPECT_TRUE(EditorEvents::mouseDown(frame(), centreOf(knob)));
    EditorEvents::mouseUp(frame(), centreOf(knob));
    // A press and release with no movement still counts as one edit.
    EXPECT_EQ(edits(), 1);
}

// The knob mode is set on the editor rather than on the knob. It is set back to linear at the end.
TEST_F(KnobTest, CircularModeFollowsTheAngleAndStopsAtTheGap) {
    CTQAnimKnob* knob = addKnob(24, 0.5f);
    editor->setKnobMode(kCircularMode);
    const CPoint centre = centreOf(knob);
    EditorEvents::mouseDown(frame(), CPoint(centre.x, centre.y - 15));
    EditorEvents::mouseMove(frame(), CPoint(centre.x + 15, centre.y)); // a quarter turn clockwise
    // From the top to the right of the centre is 90°. The rise of 90/300 shows the 300° of travel,
    // leaving a gap at the bottom.
    EXPECT_NEAR(knob->getValue(), 0.5 + 90.0 / 300.0, 1e-4);
    EditorEvents::mouseMove(frame(), CPoint(centre.x + 2, centre.y + 15)); // into the gap, right half
    EXPECT_FLOAT_EQ(knob->getValue(), 1.0f);
    EditorEvents::mouseMove(frame(), CPoint(centre.x - 15, centre.y + 4)); // across the gap
    EXPECT_FLOAT_EQ(knob->getValue(), 1.0f) << "never wraps from one end to the other";
    EditorEvents::mouseUp(frame(), CPoint(centre.x - 15, centre.y + 4));
    editor->setKnobMode(kLinearMode);
}
