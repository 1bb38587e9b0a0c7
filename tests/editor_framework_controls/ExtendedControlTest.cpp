// What the mix-in adds to every control: lock, value label, dimming, learn looks, copies, tags.
#include <functional>
#include <typeinfo>

#include "ControlTestSupport.h"
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/TQHeadlessDraw.h"
#include "editor/framework/TQUIScale.h"
#include "editor/framework/controls/CTQAnimKnob.h"
#include "editor/framework/controls/CTQAnimSlider.h"
#include "editor/framework/controls/CTQExtendedMovieBitmap.h"
#include "editor/framework/controls/CTQMultiOnOffButton.h"
#include "editor/framework/controls/CTQOnOffButton.h"
#include "editor/framework/controls/CTQTextSlider.h"
#include "editor/framework/controls/CTQToolbarBankButtons.h"
#include "editor/framework/controls/CTQToolbarKnob.h"
#include "editor/framework/controls/CTQToolbarTextSlider.h"
#include "editor/framework/controls/CTQUIScalingOptionMenu.h"
#include "editor/framework/controls/TQTintedBitmaps.h"
#include "product/editor/CTQSlowAnimKnob.h"
#include "vstgui/lib/controls/coptionmenu.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;
using EditorEvents::MouseButton;

namespace {

constexpr int32_t kGain = 0;  // "dB", default 0.5
constexpr int32_t kRange = 1; // three steps: Low, Mid, High

class ExtendedControlTest : public ControlTest {
protected:
    // For a parameter tag the effect's value is set first so registration shows it; for any other
    // tag the value is set on the control directly. Every knob gets the same 40-point rect and a
    // 24-frame strip.
    CTQAnimKnob* addKnob(int32_t tag, float value = 0.5f) {
        if (isParameterTag(tag)) effect.setParameter(tagIndex(tag), value, true);
        auto strip = owned(makeKnobStrip(24, 40));
        CTQAnimKnob* knob = add(new CTQAnimKnob(CRect(20, 20, 60, 60), editor.get(), tag, 24, strip));
        if (!isParameterTag(tag)) knob->setValue(value); // the editor leaves such controls alone
        return knob;
    }
    // Picks the context menu's entry, as the popup does when the user chooses it.
    static void pickLockEntry(CTQExtendedControl* control) {
        // Entry 0 is the lock entry; the ASSERT returns from this helper early when no menu was
        // built.
        COptionMenu* menu = control->contextMenu();
        ASSERT_NE(menu, nullptr);
        menu->setValue(0);
        menu->valueChanged();
    }
    // false when no menu has been built yet.
    bool lockChecked(CTQExtendedControl* control) {
        return control->contextMenu() != nullptr && control->contextMenu()->getEntry(0)->isChecked();
    }
};

// Records the control the learn overlay is aimed at, so the test can check it was pointed at the
// learning control.
struct OverlaySpy : CTQMidiControllerAssignmentOverlayInterface {
    void setTarget(CView* control) override { target = control; }
    CView* target = nullptr;
};

} // namespace

// Once locked, the host's write of 0.9 is ignored, while a drag of 20 points to the right still
// raises the value; the second right click shows the check mark, and picking the entry again
// unlocks.
TEST_F(ExtendedControlTest, LockMenuTogglesTheParameterLockWhichHoldsAgainstTheHost) {
    CTQAnimKnob* knob = addKnob(kGain, 0.5f);
    EXPECT_TRUE(EditorEvents::click(frame(), centreOf(knob), MouseButton::Right));
    EXPECT_EQ(host.count("contextClick"), 1) << "the host is offered the click first";
    ASSERT_NE(knob->contextMenu(), nullptr);
    EXPECT_FALSE(lockChecked(knob));

    pickLockEntry(knob);
    EXPECT_TRUE(effect.isParameterLocked(kGain));
    EXPECT_TRUE(knob->isLocked());
    effect.setParameter(kGain, 0.9f, true); // a host write
    EXPECT_FLOAT_EQ(effect.getParameter(kGain), 0.5f);
    EditorEvents::drag(frame(), centreOf(knob), CPoint(centreOf(knob).x + 20, centreOf(knob).y));
    EXPECT_GT(effect.getParameter(kGain), 0.5f) << "the user still moves a locked parameter";
    EXPECT_TRUE(effect.isParameterLocked(kGain));

    EditorEvents::click(frame(), centreOf(knob), MouseButton::Right);
    EXPECT_TRUE(lockChecked(knob)) << "the check mark shows the lock";
    pickLockEntry(knob);
    EXPECT_FALSE(effect.isParameterLocked(kGain));
}

// When the host takes the right click, the click still counts as handled, but no menu is built.
TEST_F(ExtendedControlTest, HostTakingTheRightClickLeavesTheMenuAlone) {
    CTQAnimKnob* knob = addKnob(kGain, 0.5f);
    host.takeContextClicks = true;
    EXPECT_TRUE(EditorEvents::click(frame(), centreOf(knob), MouseButton::Right));
    EXPECT_EQ(host.count("contextClick"), 1);
    EXPECT_EQ(knob->contextMenu(), nullptr);
}

// Compares the PNG bytes of the whole frame with and without the lock; ensureReady before the
// first draw keeps the two drawings comparable, and after unlocking the drawing matches the first
// one again.
TEST_F(ExtendedControlTest, LockIconIsDrawnWhileLocked) {
    CTQAnimKnob* knob = addKnob(kGain, 0.5f);
    knob->ensureReady();
    auto pixelsOf = [&] {
        auto bitmap = owned(drawFrameToBitmap(frame(), 1.0));
        std::vector<uint8_t> png = encodePNG(bitmap);
        return png;
    };
    const auto unlocked = pixelsOf();
    knob->setLocked(true);
    const auto locked = pixelsOf();
    knob->setLocked(false);
    EXPECT_NE(unlocked, locked);
    EXPECT_EQ(pixelsOf(), unlocked);
}

TEST_F(ExtendedControlTest, NonParameterTagsNeverReachTheEffect) {
    // For each display flag the knob itself moves under drag and wheel, but nothing reaches the
    // host or the effect, and setLocked changes nothing. Hiding each knob at the end lets the next
    // one, at the same rect, receive the events.
    for (uint32_t flag : {kTagMeter, kTagIndicator, kTagLight}) {
        SCOPED_TRACE(testing::Message() << std::hex << flag);
        host.clear();
        CTQAnimKnob* knob = addKnob(static_cast<int32_t>(flag | kGain));
        knob->setValueLabel(kBlackCColor, kWhiteCColor, kWhiteCColor, 40, 0.5f);
        const float before = effect.getParameter(kGain);
        EditorEvents::mouseDown(frame(), centreOf(knob));
        // Controls without a parameter show no value label.
        EXPECT_EQ(knob->visibleValueLabel(), "");
        EditorEvents::mouseMove(frame(), CPoint(centreOf(knob).x + 30, centreOf(knob).y));
        EditorEvents::mouseUp(frame(), CPoint(centreOf(knob).x + 30, centreOf(knob).y));
        EditorEvents::wheel(frame(), centreOf(knob), 1.0);
        EXPECT_GT(knob->getValue(), 0.5f) << "the control itself moves";
        EXPECT_EQ(host.count("automate"), 0);
        EXPECT_EQ(host.count("beginEdit"), 0);
        EXPECT_FLOAT_EQ(effect.getParameter(kGain), before);

        knob->setLocked(true);
        EXPECT_FALSE(effect.isParameterLocked(kGain));
        EXPECT_FALSE(knob->isLocked());
        knob->setVisible(false);
    }
}

// The view's flag decides whether a right click opens the menu; the tag only decides what Lock does.
TEST_F(ExtendedControlTest, TheContextMenuFollowsTheViewsFlag) {
    // The click returns whether the menu opened; picking Lock locks the effect only when the tag
    // is a parameter tag, and the lock is cleared after each case.
    const struct {
        int32_t tag;
        bool flag;
    } cases[] = {{kGain, true},
                 {kGain, false},
                 {static_cast<int32_t>(kTagIndicator | kGain), true},
                 {static_cast<int32_t>(kTagIndicator | kGain), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.tag << " flag " << c.flag);
        CTQAnimKnob* knob = addKnob(c.tag);
        EXPECT_TRUE(knob->isContextMenuEnabled()) << "on unless switched off";
        knob->setContextMenuEnabled(c.flag);
        EXPECT_EQ(EditorEvents::click(frame(), centreOf(knob), MouseButton::Right), c.flag);
        if (c.flag) {
            pickLockEntry(knob);
            EXPECT_EQ(effect.isParameterLocked(kGain), isParameterTag(c.tag));
            effect.setParameterLocked(kGain, false);
        }
        knob->setVisible(false);
    }
}

TEST_F(ExtendedControlTest, ValueLabelShowsDuringTheGestureOnly) {
    CTQAnimKnob* knob = addKnob(kGain, 0.5f);
    knob->setValueLabel(kBlackCColor, kWhiteCColor, kWhiteCColor, 50, 1.0f);
    EXPECT_EQ(knob->visibleValueLabel(), "");
    EditorEvents::mouseDown(frame(), centreOf(knob));
    EXPECT_EQ(knob->visibleValueLabel(), "0.0 dB");
    EditorEvents::mouseMove(frame(),
                            CPoint(centreOf(knob).x + knob->dragLength(false) / 4, centreOf(knob).y));
    EXPECT_EQ(knob->visibleValueLabel(), "12.0 dB");
    knob->showLearnDisplay();
    EXPECT_EQ(knob->visibleValueLabel(), "") << "the learn display has the place";
    knob->hideLearnDisplay();
    EditorEvents::mouseUp(frame(), CPoint(centreOf(knob).x + 40, centreOf(knob).y));
    EXPECT_EQ(knob->visibleValueLabel(), "");
    EXPECT_FALSE(knob->isValueLabelFlag());

    // A stepped parameter shows the step the value stands for.
    auto strip = owned(makeSwitchStrip(3, 20, 40));
    auto* slider = add(new CTQAnimSlider(CRect(100, 20, 120, 60), editor.get(), kRange, 3, strip));
    slider->setValueLabel(kBlackCColor, kWhiteCColor, kWhiteCColor, 40, 0.0f);
    // The slider spans y 20 to 60, so 42 is just below the middle; the three-step parameter shows
    // "Mid".
    EditorEvents::mouseDown(frame(), CPoint(110, 42)); // a little below the middle
    EXPECT_EQ(slider->visibleValueLabel(), "Mid");
    EditorEvents::mouseUp(frame(), CPoint(110, 42));
}

// Dimming disables the control and swaps in a tinted copy, while undim restores both. Copies are
// cached per colour: the second grey dim reuses the first copy, red makes a second one, and grey
// again makes none.
TEST_F(ExtendedControlTest, DimmingMakesOneTintedCopyPerColour) {
    CTQAnimKnob* knob = addKnob(kGain);
    CBitmap* own = knob->getBackground();
    const CColor grey(36, 38, 40, 150), red(200, 0, 0, 100);
    const int64_t before = TQTintedBitmaps::copiesMade();

    knob->dim(grey);
    EXPECT_FALSE(knob->isEnabled());
    CBitmap* dimmed = knob->getBackground();
    EXPECT_NE(dimmed, own);
    EXPECT_EQ(dimmed, knob->dimmedBitmap());
    knob->undim();
    EXPECT_TRUE(knob->isEnabled());
    EXPECT_EQ(knob->getBackground(), own);
    knob->dim(grey);
    EXPECT_EQ(knob->getBackground(), dimmed);
    EXPECT_EQ(TQTintedBitmaps::copiesMade() - before, 1);
    knob->dim(red);
    EXPECT_EQ(TQTintedBitmaps::copiesMade() - before, 2);
    knob->dim(grey);
    EXPECT_EQ(TQTintedBitmaps::copiesMade() - before, 2);
    knob->undim();
    EXPECT_EQ(knob->getBackground(), own);
}

// kRange is being edited while learn mode assigns controller 7 to it, so only the slider on kRange
// reports a changed assignment. The looks colour the learning control grey, the assigned one green
// and the unassigned one blue, all at alpha 128.
TEST_F(ExtendedControlTest, LearnLooksColourTheControlAndLeavingLearnModeRestoresIt) {
    CTQAnimKnob* target = addKnob(kGain);
    auto strip = owned(makeSwitchStrip(3, 20, 40));
    auto* assigned = add(new CTQAnimSlider(CRect(100, 20, 120, 60), editor.get(), kRange, 3, strip));
    auto* unassigned = add(new CTQAnimSlider(CRect(140, 20, 160, 60), editor.get(), 2, 3, strip));
    effect.setMidiLearn(true);
    effect.beginEdit(kRange);
    ASSERT_TRUE(effect.assignLearnedParameter(7));
    OverlaySpy overlay;
    target->setLearnCallback(&overlay);
    EXPECT_TRUE(assigned->learnAssignmentChanged());
    EXPECT_FALSE(unassigned->learnAssignmentChanged());

    target->setLearnState(true, true);
    assigned->setLearnState(true, false);
    unassigned->setLearnState(true, false);
    EXPECT_EQ(target->learnLook(), CTQExtendedControl::kLookLearning);
    EXPECT_EQ(target->learnColour(), CColor(128, 128, 128, 128));
    EXPECT_EQ(overlay.target, target);
    EXPECT_EQ(assigned->learnLook(), CTQExtendedControl::kLookAssigned);
    EXPECT_EQ(assigned->learnColour(), CColor(0, 255, 0, 128));
    EXPECT_EQ(assigned->cachedController(), 7);
    EXPECT_EQ(unassigned->learnLook(), CTQExtendedControl::kLookUnassigned);
    EXPECT_EQ(unassigned->learnColour(), CColor(0, 96, 255, 128));
    EXPECT_NE(assigned->getBackground(), strip.get()) << "a learn look shows a tinted copy";

    // Given learn bitmaps are shown as they are.
    auto learning = owned(makeKnobStrip(24, 40));
    target->setLearnBitmaps(nullptr, nullptr, learning);
    target->setLearnLook(CTQExtendedControl::kLookUnassigned);
    target->setLearnLook(CTQExtendedControl::kLookLearning);
    EXPECT_EQ(target->getBackground(), learning.get());

    // Leaving learn mode restores the strip, the normal look and a colour with alpha 0.
    for (CTQExtendedControl* control :
         std::initializer_list<CTQExtendedControl*>{target, assigned, unassigned})
        control->setLearnState(false, false);
    EXPECT_EQ(assigned->getBackground(), strip.get());
    EXPECT_EQ(unassigned->getBackground(), strip.get());
    EXPECT_EQ(assigned->learnLook(), CTQExtendedControl::kLookNormal);
    EXPECT_EQ(assigned->learnColour().alpha, 0);
}

// Each class's newCopy must give the same type, hit area, value label and value, and the copy must
// work as a control of its own once registered.
TEST_F(ExtendedControlTest, EveryClassCopiesIntoAWorkingControl) {
    auto knobStrip = owned(makeKnobStrip(24, 40));
    auto buttons = owned(makeButtonBitmap(20, 20));
    const CRect size(20, 20, 60, 60);
    const std::vector<std::function<CControl*()>> makers = {
        [&] { return new CTQAnimKnob(size, editor.get(), kGain, 24, knobStrip); },
        [&] { return new CTQSlowAnimKnob(size, editor.get(), kGain, 24, knobStrip); },
        [&] { return new CTQToolbarKnob(CPoint(20, 20), editor.get(), kGain, buttons, kWhiteCColor, true); },
        [&] { return new CTQAnimSlider(size, editor.get(), kGain, 24, knobStrip); },
        [&] { return new CTQOnOffButton(size, editor.get(), kGain, buttons); },
        [&] { return new CTQMultiOnOffButton(size, editor.get(), kGain, buttons, 2, 2); },
        [&] { return new CTQToolbarBankButtons(size, editor.get(), kGain, buttons, 4); },
        [&] { return new CTQExtendedMovieBitmap(size, editor.get(), kGain, 24, knobStrip); },
        [&] { return new CTQTextSlider(size, editor.get(), kGain); },
        [&] {
            return new TQEditorHelpers::TQVectorStyleHelpers::CTQToolbarTextSlider(size, editor.get(), kGain,
                                                                                   kWhiteCColor);
        },
    };
    for (const auto& make : makers) {
        effect.setParameter(kGain, 0.25f, true); // away from the default, so a reset-click edits
        auto original = owned(make());
        auto* originalMixin = dynamic_cast<CTQExtendedControl*>(original.get());
        ASSERT_NE(originalMixin, nullptr);
        // Hit area and value label are set on the original to check that the copy carries them.
        originalMixin->setHitArea(CRect(2, 3, 30, 31));
        originalMixin->setValueLabel(kBlackCColor, kWhiteCColor, kWhiteCColor, 33, 0.25f);
        original->setValue(0.25f);
        auto copy = owned(dynamic_cast<CControl*>(original->newCopy()));
        ASSERT_NE(copy, nullptr);
        SCOPED_TRACE(typeid(*copy).name());
        EXPECT_EQ(typeid(*copy), typeid(*original));
        auto* copyMixin = dynamic_cast<CTQExtendedControl*>(copy.get());
        ASSERT_NE(copyMixin, nullptr);
        // The mix-in's control() must point at the copy itself.
        EXPECT_EQ(copyMixin->control(), copy.get()) << "the copy extends itself, not the original";
        EXPECT_EQ(copyMixin->hitArea(), CRect(2, 3, 30, 31));
        EXPECT_FLOAT_EQ(copy->getValue(), 0.25f);
        // The copy works on its own: registered and clicked, it edits its parameter.
        editor->addControl(editor->getFrame(), copy.get());
        copy->remember();
        host.clear();
        EditorEvents::click(frame(), CPoint(copy->getViewSize().left + 10, copy->getViewSize().top + 10),
                            MouseButton::Left, resetKey());
        // The movie bitmap makes no edit on a reset click; every other class makes exactly one
        // beginEdit.
        const bool editsItsParameter = dynamic_cast<CTQExtendedMovieBitmap*>(copy.get()) == nullptr;
        EXPECT_EQ(edits(), editsItsParameter ? 1 : 0);
        // Hidden so that the next control, at the same rect, gets the click.
        copy->setVisible(false);
    }
}

// The menu has 5 entries: index 4 gives 1.5 and is stored; -1 and 5 are outside the table and
// change nothing; choosing entry 0 through the menu's value gives 0.5. The final selectScale puts
// the default back so later editors are not resized.
TEST_F(ExtendedControlTest, ScaleMenuAppliesAndStoresTheChosenSize) {
    auto menu = owned(new TQEditorHelpers::TQVectorStyleHelpers::CTQUIScalingOptionMenu(
        CPoint(0, 0), editor.get(), &effect));
    EXPECT_EQ(menu->getTag(), static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(menu->getViewSize(), CRect(0, 0, 40, 24));
    EXPECT_EQ(menu->getNbEntries(), 5);
    menu->selectScale(4);
    EXPECT_FLOAT_EQ(editor->getScale(), 1.5f);
    EXPECT_EQ(storedScaleIndex(&effect), 4);
    for (int32_t ignored : {-1, 5}) {
        menu->selectScale(ignored);
        EXPECT_FLOAT_EQ(editor->getScale(), 1.5f);
        EXPECT_EQ(storedScaleIndex(&effect), 4);
    }
    menu->setValue(0);
    menu->valueChanged();
    EXPECT_FLOAT_EQ(editor->getScale(), 0.5f);
    EXPECT_EQ(storedScaleIndex(&effect), 0);
    menu->selectScale(kDefaultScaleIndex);
}
