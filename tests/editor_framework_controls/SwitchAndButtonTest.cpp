// Switches, buttons, bank buttons and movie bitmaps through VSTGUI's event dispatch.
#include "ControlTestSupport.h"
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/controls/CTQAnimSlider.h"
#include "editor/framework/controls/CTQExtendedMovieBitmap.h"
#include "editor/framework/controls/CTQMultiOnOffButton.h"
#include "editor/framework/controls/CTQOnOffButton.h"
#include "editor/framework/controls/CTQToolbarBankButtons.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;
using EditorEvents::MouseButton;

namespace {

constexpr int32_t kSliderParameter = 4; // a continuous parameter

using SwitchTest = ControlTest;

} // namespace

TEST_F(SwitchTest, ThreePositionsWithHalfTravelReachTheEndsInTheMiddleHalf) {
    auto strip = owned(makeSwitchStrip(3, 20, 40));
    auto* slider = add(new CTQAnimSlider(CRect(20, 20, 40, 60), editor.get(), kSliderParameter, 3, strip));
    slider->setTravelFraction(0.5f);
    struct Case {
        double y; // from the top of the frame
        float value;
        int32_t frame;
    };
    // The middle half of the 40-point height spans y 10 to 30. At y 20, halfway, the value is 0.5
    // and the frame is 0.5 × 2 = 1. At y 10 and above it is 1.0, frame 2. At y 30 and below it is
    // 0, frame 0.
    const Case cases[] = {{10, 1.0f, 2}, {5, 1.0f, 2}, {20, 0.5f, 1}, {30, 0.0f, 0}, {38, 0.0f, 0}};
    for (const Case& c : cases) {
        // The x of 30 is the slider's horizontal middle, and y is measured from the slider's top
        // at 20.
        EditorEvents::click(frame(), CPoint(30, 20 + c.y));
        EXPECT_FLOAT_EQ(slider->getValue(), c.value) << "y " << c.y;
        EXPECT_EQ(slider->shownFrame(), c.frame) << "y " << c.y;
    }
}

TEST_F(SwitchTest, FineMovesAQuarterOfTheDistanceFromTheAnchor) {
    effect.setParameter(kSliderParameter, 0.5f, true);
    auto strip = owned(makeSwitchStrip(24, 20, 40));
    auto* slider = add(new CTQAnimSlider(CRect(20, 20, 40, 60), editor.get(), kSliderParameter, 24, strip));
    // Travel is the slider's full 40-point height here, as no travel fraction is set.
    const double travel = 40;

    EditorEvents::mouseDown(frame(), CPoint(30, 40), MouseButton::Left, fineKey());
    // The value is read after the fine press, so only the movement that follows is measured.
    const float atPress = slider->getValue();
    EditorEvents::mouseMove(frame(), CPoint(30, 32), MouseButton::Left, fineKey());
    // Under fine, 8 points up is a quarter of 8/40: +0.05.
    EXPECT_NEAR(slider->getValue() - atPress, 0.25 * 8 / travel, 1e-5);
    EditorEvents::mouseUp(frame(), CPoint(30, 32));

    EditorEvents::mouseDown(frame(), CPoint(30, 40));
    // y 40 is 20 points above the bottom of the 40-point travel, so the value is 0.5. 8 points up
    // then adds 8/40, giving 0.7.
    EXPECT_NEAR(slider->getValue(), 0.5, 1e-5) << "a plain click jumps to the clicked place";
    EditorEvents::mouseMove(frame(), CPoint(30, 32));
    EXPECT_NEAR(slider->getValue(), 0.5 + 8 / travel, 1e-5);
    EditorEvents::mouseUp(frame(), CPoint(30, 32));

    slider->setDragDirection(CTQAnimSlider::kHorizontal);
    EditorEvents::mouseDown(frame(), CPoint(20 + 5, 30));
    // Horizontally, x 25 is 5 points into the 20-point width, so the value is 0.25.
    EXPECT_NEAR(slider->getValue(), 5.0 / 20, 1e-5) << "horizontal travel is the width";
    EditorEvents::mouseUp(frame(), CPoint(25, 30));
}

TEST_F(SwitchTest, OnOffButtonsToggleOrCycleOneEditAClick) {
    auto twoFrames = owned(makeButtonBitmap(20, 20));
    auto* toggle = add(new CTQOnOffButton(CRect(20, 20, 40, 30), editor.get(), kSliderParameter, twoFrames));
    for (float expected : {1.0f, 0.0f, 1.0f}) {
        EditorEvents::click(frame(), centreOf(toggle));
        EXPECT_FLOAT_EQ(effect.getParameter(kSliderParameter), expected);
    }
    // The reset modifier is no reset on a button: it toggles as well.
    EditorEvents::click(frame(), centreOf(toggle), MouseButton::Left, resetKey());
    EXPECT_FLOAT_EQ(toggle->getValue(), 0.0f);
    // Four clicks give four edits, the reset-modifier click among them.
    EXPECT_EQ(edits(), 4);

    auto threeFrames = owned(makeSwitchStrip(3, 20, 10));
    auto* cycle = add(new CTQOnOffButton(CRect(60, 20, 80, 30), editor.get(), 1, threeFrames, 3));
    // The three-state button steps 1, 2, then wraps to 0 and on to 1, and the parameter's step
    // follows each click.
    for (int32_t expected : {1, 2, 0, 1}) {
        EditorEvents::click(frame(), centreOf(cycle));
        EXPECT_EQ(cycle->stateIndex(), expected);
        EXPECT_EQ(effect.getCurrentStep(1), expected);
    }
}

TEST_F(SwitchTest, GridButtonsPickTheirCellAsRadioOrMask) {
    struct Case {
        const char* name;
        int32_t columns, rows, mode;
        bool reversed;
        std::vector<CPoint> clicks; // cell places, column and row as seen on screen
        float value;
    };
    // A radio grid gives cell index over (cells − 1): cell 2 of 4 gives 2/3, and reversed counts
    // from the other end, 1/3. A single cell gives 0. A mask sets bit (row × columns + column)
    // over 15: cells (1,0) and (0,1) are bits 2 and 4, giving 6/15. Reversed, (0,0) becomes bit 8,
    // giving 8/15. A second click on a cell clears its bit.
    const Case cases[] = {
        {"radio row", 4, 1, CTQMultiOnOffButton::kRadio, false, {{2, 0}}, 2.0f / 3},
        {"radio row, reversed", 4, 1, CTQMultiOnOffButton::kRadio, true, {{2, 0}}, 1.0f / 3},
        {"radio column", 1, 3, CTQMultiOnOffButton::kRadio, false, {{0, 2}}, 1.0f},
        {"single cell", 1, 1, CTQMultiOnOffButton::kRadio, false, {{0, 0}}, 0.0f},
        {"mask", 2, 2, CTQMultiOnOffButton::kMask, false, {{1, 0}, {0, 1}}, 6.0f / 15},
        {"mask, toggled off again", 2, 2, CTQMultiOnOffButton::kMask, false, {{1, 0}, {1, 0}}, 0.0f},
        {"mask, reversed", 2, 2, CTQMultiOnOffButton::kMask, true, {{0, 0}}, 8.0f / 15},
    };
    auto bitmap = owned(makeButtonBitmap(10, 20));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from 0, so the previous grid's value does not carry over.
        effect.setParameter(kSliderParameter, 0.0f, true);
        const CRect size(20, 20, 20 + 20.0 * c.columns, 20 + 20.0 * c.rows);
        auto* grid = add(new CTQMultiOnOffButton(size, editor.get(), kSliderParameter, bitmap, c.columns,
                                                 c.rows, c.mode, c.reversed));
        for (const CPoint& cell : c.clicks)
            EditorEvents::click(frame(), CPoint(size.left + 20 * cell.x + 10, size.top + 20 * cell.y + 10));
        EXPECT_NEAR(effect.getParameter(kSliderParameter), c.value, 1e-6);
        grid->setVisible(false);
    }
}

TEST_F(SwitchTest, BankButtonsSelectTheirBankAndOneBankIsDefined) {
    auto strip = owned(makeButtonBitmap(60, 20));
    auto* banks =
        add(new CTQToolbarBankButtons(CRect(20, 20, 80, 30), editor.get(), kSliderParameter, strip, 3));
    // The 60-point width is split into 3 banks of 20.
    EXPECT_DOUBLE_EQ(banks->cellWidth(), 20.0);
    // x 75 is 55 points into the control, in the third cell. Index 2 of 3 gives 2/2 = 1.0.
    EditorEvents::click(frame(), CPoint(75, 25));
    EXPECT_FLOAT_EQ(effect.getParameter(kSliderParameter), 1.0f);
    EXPECT_EQ(banks->selectedIndex(), 2);
    banks->setVisible(false);

    auto single = owned(makeButtonBitmap(20, 20));
    auto* one =
        add(new CTQToolbarBankButtons(CRect(20, 40, 40, 50), editor.get(), kSliderParameter, single, 1));
    // With one bank the value is 0, not a division by zero.
    EditorEvents::click(frame(), CPoint(30, 45));
    EXPECT_FLOAT_EQ(effect.getParameter(kSliderParameter), 0.0f);
    EXPECT_EQ(one->selectedIndex(), 0);
}

TEST_F(SwitchTest, MovieBitmapShowsTheNearestFrameAndNeverEdits) {
    struct Case {
        int32_t frames;
        float value;
        int32_t frame;
    };
    // The shown frame is value × (frames − 1) rounded to the nearest: 0.5 × 15 = 7.5 gives frame
    // 8, and 0.49 × 1 gives frame 0. A single frame always shows 0.
    const Case cases[] = {{91, 1.0f, 90}, {91, 0.5f, 45}, {16, 0.5f, 8}, {2, 0.49f, 0}, {1, 0.7f, 0}};
    for (const Case& c : cases) {
        auto strip = owned(makeSwitchStrip(c.frames, 20, 10));
        auto* meter = add(new CTQExtendedMovieBitmap(CRect(20, 20, 40, 30), editor.get(),
                                                     static_cast<int32_t>(kTagMeter), c.frames, strip));
        meter->setValue(c.value);
        EXPECT_EQ(meter->shownFrame(), c.frame) << c.frames << " frames at " << c.value;
        // The click checks that a display-only bitmap takes no input as an edit.
        EditorEvents::click(frame(), centreOf(meter));
        meter->setVisible(false);
    }
    EXPECT_EQ(edits(), 0);
    // Neither clicks nor setValue reached the host as an edit or an automate call.
    EXPECT_EQ(host.count("automate"), 0);
}
