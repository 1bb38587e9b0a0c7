/*
 * Exercises the headless editor base: how parameter values map onto controls (inverted tags,
 * steps, menus, text), which gestures reach the recording host, the timed refresh driven by
 * idle(), the value label timeout, highlight colours, modifier masks, the rules for opening, the
 * stored scale and the bar layout. The fixture swaps in a fake millisecond clock set just below
 * the 32-bit wrap, so every timed test also crosses the wrap. tick() advances that clock and then
 * calls idle(), which is where the editor refreshes its controls. Each fixture test opens an
 * editor on a fresh EditorTestEffect with a RecordingEditorHost, and TearDown closes it before
 * putting the real clock back.
 */
#include <gtest/gtest.h>
#include <memory>

#include "editor/EditorEvents.h"
#include "editor/EditorTestEffect.h"
#include "editor/EmptyImage.h"
#include "editor/HeadlessEditor.h"
#include "editor/framework/TQEditorFrame.h"
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/TQModifierKeys.h"
#include "editor/framework/TQUIScale.h"
#include "editor/framework/controls/CTQAnimKnob.h"
#include "framework/effect/TQEffectPreferences.h"
#include "framework/platform/TQPlatform.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/cparamdisplay.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/controls/ctextlabel.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;

namespace {

// Time handed out by fakeClock; only SetUp and tick() change it, so every timed step in these
// tests is exact and repeatable.
uint32_t fakeNow = 0;
uint32_t fakeClock() {
    return fakeNow;
}

// A control with no look of its own: the tests only read its value.
class PlainControl : public CControl {
public:
    PlainControl(IControlListener* controlListener, int32_t controlTag)
        : CControl(CRect(0, 0, 20, 20), controlListener, controlTag) {}
    // Paints nothing, but clears the dirty flag so the control does not keep asking to be redrawn.
    void draw(CDrawContext*) override { setDirty(false); }
    CLASS_METHODS(PlainControl, CControl)
};

class EditorBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 0xFFFFFF00 is 256 ms short of the wrap: tick(21) reaches 0xFFFFFF15, and a further
        // tick(300) lands on 65.
        fakeNow = 0xFFFFFF00u; // close to the wrap of the 32-bit clock
        // The clock is installed before the editor is made, so the editor's first timestamps
        // already come from fakeClock; TearDown passes nullptr to restore the real one.
        setMillisecondClockForTesting(&fakeClock);
        editor = std::make_unique<HeadlessEditor>(&effect);
        editor->setHost(&host);
        // open(nullptr) opens without a window but still builds the frame that add() registers
        // controls on.
        ASSERT_TRUE(editor->open(nullptr));
    }
    void TearDown() override {
        editor->close();
        setMillisecondClockForTesting(nullptr);
    }
    // Registers through addControl, which sets the control's value from its parameter; the tag
    // carries the parameter index together with any flag bits.
    PlainControl* add(int32_t tag) {
        auto* control = new PlainControl(editor.get(), tag);
        editor->addControl(editor->getFrame(), control);
        return control;
    }
    // Advancing the clock before idle() lets each test decide exactly how much time the refresh
    // sees as passed.
    void tick(uint32_t milliseconds) {
        fakeNow += milliseconds;
        editor->idle();
    }

    EditorTestEffect effect;
    RecordingEditorHost host{&effect};
    std::unique_ptr<HeadlessEditor> editor;
};

} // namespace

// Worked numbers: the parameter at 0.8 shows as 1 − 0.8 = 0.2 on the inverted control, and the
// user's 0.1 on it is written back as 0.9.
TEST_F(EditorBaseTest, RegistrationShowsParameterValuesInvertedWhereTagged) {
    effect.setParameter(0, 0.8f, true);
    PlainControl* straight = add(0);
    PlainControl* inverted = add(static_cast<int32_t>(kTagInverted | 0));
    EXPECT_FLOAT_EQ(straight->getValueNormalized(), 0.8f);
    EXPECT_FLOAT_EQ(inverted->getValueNormalized(), 0.2f);
    inverted->setValueNormalized(0.1f);
    editor->valueChanged(inverted);
    EXPECT_FLOAT_EQ(effect.getParameter(0), 0.9f);
}

// One gesture gives five host calls in this order: the touch wraps the edit, and the automate sits
// between beginEdit and endEdit.
TEST_F(EditorBaseTest, GesturesReachTheHostInOrderAndOnlyForParameterTags) {
    PlainControl* knob = add(2);
    knob->beginEdit();
    knob->setValueNormalized(0.75f);
    knob->valueChanged();
    knob->endEdit();
    EXPECT_EQ(host.sequence(), (std::vector<std::string>{"beginTouch 2", "beginEdit 2", "automate 2",
                                                         "endEdit 2", "endTouch 2"}));
    EXPECT_FLOAT_EQ(effect.getParameter(2), 0.75f);

    host.clear();
    // Indicator, meter, light, their combinations and a tag with every bit set send nothing to the
    // host; only the light tag is passed to the effect, as exactly one click.
    for (uint32_t tag :
         {kTagIndicator, kTagMeter | 1, kTagLight | 1, kTagIndicator | kTagMeter | 2, 0xFFFFFFFFu}) {
        PlainControl* display = add(static_cast<int32_t>(tag));
        display->beginEdit();
        display->setValueNormalized(1.0f);
        display->valueChanged();
        display->endEdit();
    }
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(effect.lightClicks, 1);
}

TEST_F(EditorBaseTest, SteppedTextAndMenuControlsConvertThroughTheEffect) {
    // Parameter 1 has three steps, so 0.7 snaps to the middle one, 0.5.
    PlainControl* stepped = add(1);
    stepped->setValueNormalized(0.7f);
    EXPECT_FLOAT_EQ(editor->controlValueToParameter(1, stepped), 0.5f);

    auto* menu = new COptionMenu(CRect(0, 0, 40, 20), editor.get(), 1);
    menu->addEntry("Low");
    menu->addEntry("Mid");
    menu->addEntry("High");
    editor->addControl(editor->getFrame(), menu);
    // Index 2 of three entries is the last step, 1.0; going back, the parameter at 0.5 selects
    // index 1.
    menu->setValue(2);
    editor->valueChanged(menu);
    EXPECT_FLOAT_EQ(effect.getParameter(1), 1.0f);
    effect.setParameter(1, 0.5f, true);
    editor->parameterToControl(1, menu);
    EXPECT_EQ(menu->getValue(), 1.0f);

    effect.setParameter(0, 0.5f, true);
    auto* edit = new CTextEdit(CRect(0, 0, 60, 20), editor.get(), 0, "");
    editor->addControl(editor->getFrame(), edit);
    // Parameter 0 at 0.5 reads "0.0 dB"; typing "12" stores 0.75 and the text is then rewritten
    // with one decimal and the unit.
    EXPECT_EQ(edit->getText(), "0.0 dB");
    edit->setText("12");
    editor->valueChanged(edit);
    EXPECT_FLOAT_EQ(effect.getParameter(0), 0.75f);
    EXPECT_EQ(edit->getText(), "12.0 dB");
    // Outside the range: refused, the parameter keeps its value.
    for (const char* text : {"99", "nonsense", ""}) {
        edit->setText(text);
        editor->valueChanged(edit);
        EXPECT_FLOAT_EQ(effect.getParameter(0), 0.75f) << text;
    }
}

// A lock blocks setParameter from anyone else, yet valueChanged from the control still writes, and
// the lock stays set afterwards.
TEST_F(EditorBaseTest, ALockedParameterStillFollowsTheUser) {
    PlainControl* knob = add(4);
    effect.setParameterLocked(4, true);
    knob->setValueNormalized(0.6f);
    editor->valueChanged(knob);
    EXPECT_FLOAT_EQ(effect.getParameter(4), 0.6f);
    EXPECT_TRUE(effect.isParameterLocked(4));
    effect.setParameter(4, 0.1f, true); // anyone else is held off
    EXPECT_FLOAT_EQ(effect.getParameter(4), 0.6f);
}

// Meters and lights are read on every refresh; parameter controls are only written when the
// effect's change counter has moved, so a control set directly keeps its value. The test expects
// light level 1 to show as 0.495 and level 2 as 1.0. The first tick(21) clears the 20 ms gap
// before anything is checked.
TEST_F(EditorBaseTest, RefreshTouchesParameterControlsOnlyWhenTheCounterMoved) {
    PlainControl* knob = add(0);
    PlainControl* meter = add(static_cast<int32_t>(kTagMeter | 1));
    PlainControl* light = add(static_cast<int32_t>(kTagLight | 0));
    tick(21);
    // Same counter: a control moved behind the effect's back stays where it is; meters follow.
    knob->setValueNormalized(0.9f);
    effect.outputs[1] = 0.5f;
    effect.lights[0] = 1;
    tick(21);
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.9f);
    EXPECT_FLOAT_EQ(meter->getValueNormalized(), 0.5f);
    EXPECT_FLOAT_EQ(light->getValueNormalized(), 0.495f);
    effect.lights[0] = 2;
    tick(21);
    EXPECT_FLOAT_EQ(light->getValueNormalized(), 1.0f);

    // No refresh sooner than 20 ms after the last.
    effect.setParameter(0, 0.3f, true);
    // The last refresh was the previous tick: 5 ms later the knob still shows 0.9, and 25 ms later
    // the changed 0.3 arrives.
    tick(5);
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.9f);
    tick(20);
    EXPECT_FLOAT_EQ(knob->getValueNormalized(), 0.3f);
}

TEST_F(EditorBaseTest, TheLastTouchedControlIsSparedForHalfASecondAcrossTheClockWrap) {
    PlainControl* dragged = add(0);
    PlainControl* other = add(2);
    tick(21);
    dragged->setValueNormalized(0.4f);
    editor->valueChanged(dragged);      // the user's value, written through the host
    effect.setParameter(0, 0.9f, true); // automation arrives meanwhile
    effect.setParameter(2, 0.6f, true);
    tick(300); // the clock wraps around here
    EXPECT_FLOAT_EQ(dragged->getValueNormalized(), 0.4f);
    EXPECT_FLOAT_EQ(other->getValueNormalized(), 0.6f);
    tick(250);
    EXPECT_FLOAT_EQ(dragged->getValueNormalized(), 0.9f);
}

// The wheel shows the value label; the refresh takes it away 800 ms after the last step (the clock
// wraps on the way), never while a drag holds the parameter, and redraws the control when it does.
TEST_F(EditorBaseTest, TheValueLabelGoesEightHundredMillisecondsAfterTheLastWheelStepButNotDuringADrag) {
    // A 31-frame knob with an empty image, centred on (40, 40), so the wheel and mouse events
    // below hit it.
    auto* knob = new CTQAnimKnob(CRect(20, 20, 60, 60), editor.get(), 0, 31, emptyImage());
    editor->addControl(editor->getFrame(), knob);
    auto* frame = dynamic_cast<TQEditorFrame*>(editor->getFrame());
    ASSERT_NE(frame, nullptr);
    const CPoint centre(40, 40);
    // Timeline: the second wheel step comes 400 ms after the first and restarts the count; two 400
    // ms ticks reach exactly 800 ms and the label stays, and the next 21 ms (821 ms) removes it.
    tick(21);
    ASSERT_TRUE(EditorEvents::wheel(frame, centre, 1));
    EXPECT_TRUE(knob->isValueLabelFlag());
    tick(400);
    ASSERT_TRUE(EditorEvents::wheel(frame, centre, 1)); // the time starts again
    for (const uint32_t step : {400u, 400u}) {
        tick(step);
        EXPECT_TRUE(knob->isValueLabelFlag()) << "800 ms after the last step it still shows";
    }
    // Zeroing the counter first means only invalidations caused by removing the label are counted.
    frame->resetInvalidationCount();
    tick(21);
    EXPECT_FALSE(knob->isValueLabelFlag());
    EXPECT_GT(frame->invalidations(), 0);

    // A press starts a drag and shows the label; 2000 ms held still does not remove it, and only
    // the release does.
    EditorEvents::mouseDown(frame, centre);
    EXPECT_TRUE(knob->isValueLabelFlag());
    tick(1000);
    tick(1000);
    EXPECT_TRUE(knob->isValueLabelFlag()) << "a drag held still keeps it";
    EditorEvents::mouseUp(frame, centre);
    EXPECT_FALSE(knob->isValueLabelFlag());
}

// States 1 to 4 and 9 give fixed font colours; state 0 gives back the colour the display had
// before it was registered.
TEST_F(EditorBaseTest, HighlightStatesColourDisplaysAndGiveBackTheirOwnColour) {
    auto* display = new CParamDisplay(CRect(0, 0, 40, 20));
    display->setTag(3);
    display->setFontColor(CColor(10, 20, 30, 255));
    editor->addControl(editor->getFrame(), display);
    const std::pair<int32_t, CColor> cases[] = {
        {1, CColor(255, 0, 0, 255)},   {2, CColor(0, 255, 0, 255)},     {3, CColor(0, 153, 255, 255)},
        {4, CColor(255, 204, 0, 255)}, {9, CColor(255, 255, 255, 255)}, {0, CColor(10, 20, 30, 255)}};
    for (const auto& [state, colour] : cases) {
        editor->setParameterState(3, state);
        EXPECT_EQ(display->getFontColor(), colour) << state;
    }
}

// getParameterAt returns the tag of the parameter control under the point, and -1 over a meter or
// empty space.
TEST_F(EditorBaseTest, ParameterAtAPointIgnoresNonParameterControls) {
    PlainControl* knob = add(5);
    knob->setViewSize(CRect(50, 10, 70, 30));
    PlainControl* meter = add(static_cast<int32_t>(kTagMeter | 1));
    meter->setViewSize(CRect(100, 10, 120, 30));
    EXPECT_EQ(editor->getParameterAt(60, 20), 5);
    EXPECT_EQ(editor->getParameterAt(110, 20), -1);
    EXPECT_EQ(editor->getParameterAt(0, 90), -1);
}

// The masks are read with no argument right after setHost, so each case checks the format of the
// host just attached; a linear mask of 0 means no linear modifier, and the knob mode is linear in
// every format.
TEST(EditorBase, ModifierMasksFollowThePlugInFormat) {
    struct Case {
        int32_t format;
        uint32_t reset, linear, fine;
    };
    const Case cases[] = {{1, kAlt, 0, kShift},
                          {4, kAlt, 0, kControl},
                          {9, kAlt, 0, kControl},
                          {0, kControl, kAlt, kShift},
                          {3, kControl, kAlt, kShift}};
    EditorTestEffect effect;
    for (const Case& c : cases) {
        RecordingEditorHost host(&effect, c.format);
        HeadlessEditor editor(&effect);
        editor.setHost(&host);
        const TQModifierMasks masks = modifierMasks();
        EXPECT_EQ(masks.reset, c.reset) << c.format;
        EXPECT_EQ(masks.linear, c.linear) << c.format;
        EXPECT_EQ(masks.fine, c.fine) << c.format;
        EXPECT_EQ(editor.getKnobMode(), kLinearMode);
    }
    // A zero mask never counts as held, even while a button is down.
    EXPECT_TRUE(modifierHeld(kAlt | kLButton, kAlt));
    EXPECT_FALSE(modifierHeld(kLButton, 0));
}

// Without a host, open fails and no frame is left behind.
TEST(EditorBase, OpeningNeedsAHostAndAWindowNeedsADisplay) {
    EditorTestEffect effect;
    RecordingEditorHost host(&effect);
    HeadlessEditor editor(&effect);
    EXPECT_FALSE(editor.open(nullptr));
    EXPECT_EQ(editor.getFrame(), nullptr);
    editor.setHost(&host);
    // DISPLAY is saved here and restored before the last open, so only the windowed open sees the
    // display with no server behind it.
    const char* display = getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    setenv("DISPLAY", ":9999", 1); // no server there
    // Only used as a non-null parent window handle.
    int parentWindow = 0x1234;
    EXPECT_FALSE(editor.open(&parentWindow));
    EXPECT_EQ(editor.getFrame(), nullptr);
    if (display != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    // Opening without a window gives a frame but no open editor; close removes the frame, and a
    // second close does nothing more.
    EXPECT_TRUE(editor.open(nullptr));
    EXPECT_NE(editor.getFrame(), nullptr);
    EXPECT_FALSE(editor.isOpen()) << "a frame without a window is no open editor";
    editor.close();
    EXPECT_EQ(editor.getFrame(), nullptr);
    EXPECT_FALSE(editor.isOpen());
    editor.close(); // twice is harmless
}

// A new editor reads the stored index when it is built: 0 gives 0.5, 3 gives 1.25 and 4 gives 1.5,
// while 5 and -1 are outside the table and give the default 1.0.
TEST(EditorBase, StoredScaleOutsideTheTableMeansTheDefault) {
    EditorTestEffect effect;
    const std::string domain = preferenceDomain(&effect, kTQPreferenceScopeEditor);
    ASSERT_FALSE(domain.empty());
    struct Case {
        int32_t stored;
        float scale;
    };
    for (const Case& c : {Case{0, 0.5f}, Case{4, 1.5f}, Case{5, 1.0f}, Case{-1, 1.0f}, Case{3, 1.25f}}) {
        writeIntPreference("UIScaleFactor", c.stored, domain.c_str(), false);
        HeadlessEditor editor(&effect);
        EXPECT_FLOAT_EQ(editor.getScale(), c.scale) << c.stored;
    }
    // A float under the same key is no integer index, so storedScaleIndex falls back to the
    // default.
    writeFloatPreference("UIScaleFactor", domain.c_str(), false, 2.5f); // another type
    EXPECT_EQ(storedScaleIndex(&effect), kDefaultScaleIndex);
    // Leaves an integer index 2 stored in place of the float entry.
    writeIntPreference("UIScaleFactor", 2, domain.c_str(), false);
}

// The missing background leaves the width at 0 and a height of 48 from the two bars alone; at
// scale 1.5 the host is asked for 48 × 1.5 = 72.
TEST(EditorBase, AnEditorWithoutBackgroundHasSizeZeroAndStillOpens) {
    struct NoBackground : HeadlessEditor {
        using HeadlessEditor::HeadlessEditor;
        bool hasToolbar() override { return true; }
        bool hasInfoBar() override { return true; }
        void load() { loadBackground("Missing.png"); }
    };
    EditorTestEffect effect;
    RecordingEditorHost host(&effect);
    NoBackground editor(&effect, 0, 0);
    editor.load();
    ERect* rect = nullptr;
    ASSERT_TRUE(editor.getRect(&rect));
    EXPECT_EQ(rect->right, 0);
    EXPECT_EQ(rect->bottom, 48); // toolbar and information bar only
    editor.setHost(&host);
    ASSERT_TRUE(editor.open(nullptr));
    // finishOpen comes after a successful open and before the scale changes.
    editor.finishOpen();
    editor.setUIScale(1.5f);
    EXPECT_EQ(host.resizeHeight, 72);
    editor.close();
}

// Content of 200×100 plus the bars gives a 148-high frame; the content container sits 24 below the
// top and ends at 124, leaving 24 for the information bar. The menu added before finishOpen moves
// into the container, so its rect (10, 10, 50, 30) now covers (20, 44).
TEST(EditorBase, TheLayoutMovesTheFramesViewsBelowTheToolbar) {
    struct WithBars : HeadlessEditor {
        using HeadlessEditor::HeadlessEditor;
        bool hasToolbar() override { return true; }
        bool hasInfoBar() override { return true; }
    };
    EditorTestEffect effect;
    RecordingEditorHost host(&effect);
    WithBars editor(&effect, 200, 100);
    editor.setRect(0, 0, 200, 100);
    editor.setHost(&host);
    ASSERT_TRUE(editor.open(nullptr));
    auto* menu = new COptionMenu(CRect(10, 10, 50, 30), &editor, 1);
    editor.addControl(editor.getFrame(), menu);
    editor.finishOpen();
    EXPECT_EQ(editor.getFrame()->getViewSize(), CRect(0, 0, 200, 148));
    ASSERT_NE(editor.contentContainer(), nullptr);
    EXPECT_EQ(editor.contentContainer()->getViewSize(), CRect(0, 24, 200, 124));
    EXPECT_EQ(menu->getParentView(), editor.contentContainer());
    EXPECT_EQ(editor.getParameterAt(20, 44), 1); // moved down with its container
    editor.close();
}
