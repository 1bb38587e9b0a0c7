#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "ToolbarEditor.h"
#include "common/TestHome.h"
#include "editor/EditorEvents.h"
#include "editor/EmptyImage.h"
#include "editor/framework/TQHeadlessDraw.h"
#include "editor/framework/controls/CTQAnimKnob.h"
#include "editor/framework/controls/CTQOnOffButton.h"
#include "editor/framework/splash/CTQVersionSplashScreen.h"
#include "editor/framework/toolbar/CTQMidiControllerAssignmentOverlay.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/controls/ctextlabel.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;
using TQEditorHelpers::TQVectorStyleHelpers::CTQMidiControllerAssignmentOverlay;

namespace {

CTQMidiControllerAssignmentOverlay* overlayOf(TQEditorBase& editor) {
    return dynamic_cast<CTQMidiControllerAssignmentOverlay*>(editor.overlay());
}

// What the overlay tests share: an effect that takes MIDI controllers, and an editor of the given
// width, opened headless, with a knob for parameter 2. The toolbar comes with buildToolbar, after
// any further controls.
struct OverlayRig {
    OverlayRig(double width, const CRect& knobRect) : editor(&effect, width) {
        effect.features = 0x200;
        editor.setHost(&host);
        opened = editor.open(nullptr);
        if (!opened) return;
        knob = new CTQAnimKnob(knobRect, &editor, 2, 31, emptyImage());
        editor.addControl(editor.getFrame(), knob);
    }
    // The bar with its learn button at `learnButton` (-1: none); the overlay it made.
    CTQMidiControllerAssignmentOverlay* buildToolbar(int32_t learnButton = 3) {
        editor.buildToolbar(editor.getFrame(), learnButton, -1, -1, -1, nullptr, nullptr);
        return overlayOf(editor);
    }

    EditorTestEffect effect;
    RecordingEditorHost host{&effect};
    ToolbarEditor editor;
    bool opened = false;
    CTQAnimKnob* knob = nullptr;
};

} // namespace

TEST(AssignmentOverlay, ShowsTheControllerAndRemovesOnlyThatAssignment) {
    OverlayRig rig(400, CRect(150, 60, 200, 110));
    ASSERT_TRUE(rig.opened);
    EditorTestEffect& effect = rig.effect;
    ToolbarEditor& editor = rig.editor;
    CTQAnimKnob* knob = rig.knob;
    auto* other = new CTQAnimKnob(CRect(250, 60, 300, 110), &editor, 4, 31, emptyImage());
    editor.addControl(editor.getFrame(), other);
    CTQMidiControllerAssignmentOverlay* overlay = rig.buildToolbar();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isVisible());

    // Learning a parameter with no controller: the name row only.
    editor.setMidiLearnMode(true);
    effect.beginEdit(2);
    editor.refreshControls();
    EXPECT_EQ(overlay->target(), knob);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->nameLabel()->getText(), "Mix");
    EXPECT_EQ(overlay->getViewSize().getHeight(), 24);
    EXPECT_FALSE(overlay->removeButton()->isVisible());

    // A controller moved: the second row shows it with the remove button.
    effect.handleControlChange(7, 0.5f);
    effect.resetControllerMap(9); // another controller's mapping must survive the removal
    const int32_t otherController = effect.findControllerForParameter(4);
    editor.refreshControls();
    EXPECT_EQ(overlay->controllerLabel()->getText(), "CC: 7");
    EXPECT_EQ(overlay->getViewSize().getHeight(), 48);
    EXPECT_TRUE(overlay->removeButton()->isVisible());

    overlay->removeButton()->setValue(1.0f);
    overlay->valueChanged(overlay->removeButton());
    EXPECT_NE(effect.findControllerForParameter(2), 7);
    EXPECT_EQ(effect.findControllerForParameter(4), otherController);
    EXPECT_EQ(overlay->controllerLabel()->getText(), "");
    EXPECT_EQ(overlay->getViewSize().getHeight(), 24);

    editor.setMidiLearnMode(false);
    editor.refreshControls();
    EXPECT_FALSE(overlay->isVisible());
    editor.close();
}

TEST(AssignmentOverlay, ResettingTheAssignmentsShowsTheDefaultsAtOnce) {
    OverlayRig rig(400, CRect(150, 60, 200, 110));
    ASSERT_TRUE(rig.opened);
    EditorTestEffect& effect = rig.effect;
    ToolbarEditor& editor = rig.editor;
    CTQMidiControllerAssignmentOverlay* overlay = rig.buildToolbar();
    ASSERT_NE(overlay, nullptr);
    editor.setMidiLearnMode(true);
    effect.beginEdit(2);
    editor.refreshControls();
    effect.handleControlChange(7, 0.5f);
    editor.refreshControls();
    ASSERT_EQ(overlay->controllerLabel()->getText(), "CC: 7");

    editor.resetMidiAssignments();
    const int32_t restored = effect.findControllerForParameter(2);
    ASSERT_NE(restored, 7);
    EXPECT_EQ(overlay->controllerLabel()->getText(),
              restored >= 0 ? "CC: " + std::to_string(restored) : std::string());
    editor.refreshControls();
    EXPECT_EQ(overlay->controllerLabel()->getText(),
              restored >= 0 ? "CC: " + std::to_string(restored) : std::string());
    editor.close();
}

// The frame's zoom scales points to pixels; the overlay is placed in points, the same at every scale.
TEST(AssignmentOverlay, SitsInTheSamePlaceAtEveryScale) {
    OverlayRig rig(600, CRect(250, 60, 300, 110));
    ASSERT_TRUE(rig.opened);
    EditorTestEffect& effect = rig.effect;
    ToolbarEditor& editor = rig.editor;
    CTQAnimKnob* knob = rig.knob;
    CTQMidiControllerAssignmentOverlay* overlay = rig.buildToolbar();
    ASSERT_NE(overlay, nullptr);
    effect.handleControlChange(7, 0.5f); // two rows: 48 points high
    effect.beginEdit(2);
    overlay->setTarget(knob);
    const CRect atOne = overlay->getViewSize();
    EXPECT_EQ(atOne.left, 302) << "right of the knob";
    for (const float scale : {0.5f, 2.0f, 1.0f}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        editor.setUIScale(scale);
        EXPECT_EQ(overlay->getViewSize(), atOne) << "re-placed by the scaling";
        overlay->setTarget(nullptr);
        overlay->setTarget(knob);
        EXPECT_EQ(overlay->getViewSize(), atOne) << "placed afresh at this scale";
    }
    editor.close();
}

TEST(AssignmentOverlay, NearTheTopItStaysClearOfTheToolbar) {
    OverlayRig rig(400, CRect(0, 0, 40, 30));
    ASSERT_TRUE(rig.opened);
    ToolbarEditor& editor = rig.editor;
    CTQAnimKnob* knob = rig.knob;
    CTQMidiControllerAssignmentOverlay* overlay = rig.buildToolbar(-1);
    ASSERT_NE(overlay, nullptr);
    overlay->setTarget(knob);
    const CRect placed = overlay->getViewSize();
    EXPECT_GE(placed.top, 23);
    EXPECT_LE(placed.bottom, editor.getFrame()->getViewSize().getHeight() - 25);
    EXPECT_GE(placed.left, 0);
    editor.close();
}

TEST(VersionSplash, MovesDownWithItsClickAreaOpensModallyAndClosesOnAClickOutsideItsControls) {
    EditorTestEffect effect;
    RecordingEditorHost host(&effect);
    ToolbarEditor editor(&effect, 400);
    editor.setHost(&host);
    ASSERT_TRUE(editor.open(nullptr));
    auto* page = new CTQSplashScreenContainerView(CRect(50, 20, 350, 180), nullptr);
    auto* splash = new CTQSplashScreenContainer(CRect(0, 0, 100, 40), &editor, -1, page);
    // A text field needs a window to edit in; any control on the page shows the rule.
    auto* button = new CTQOnOffButton(CRect(100, 100, 200, 116), &editor, 3, emptyImage(), 2);
    page->addView(button);
    editor.getFrame()->addView(splash);
    editor.buildToolbar(editor.getFrame(), -1, -1, -1, -1, nullptr, nullptr);
    CFrame* frame = editor.getFrame();

    // The page sits below the toolbar, as the click area does.
    EXPECT_EQ(splash->pageRect(), CRect(50, 44, 350, 204));
    EXPECT_EQ(page->getViewSize(), CRect(50, 44, 350, 204));
    EditorEvents::click(frame, CPoint(50, 40)); // inside the click area (moved down by the toolbar)
    ASSERT_TRUE(splash->isOpen());
    EXPECT_EQ(frame->getModalView(), page);
    // Clicks on the page's controls go to them and keep it open.
    EditorEvents::click(frame, CPoint(50 + 150, 44 + 108));
    EXPECT_TRUE(splash->isOpen());
    EXPECT_FLOAT_EQ(effect.getParameter(3), 1.0f);
    // A click on the empty page, in its lowest 24 points, closes it and gives the editor its input back.
    EditorEvents::click(frame, CPoint(60, 195));
    EXPECT_FALSE(splash->isOpen());
    EXPECT_EQ(frame->getModalView(), nullptr);
    editor.close();
}

namespace {
class VersionedEffect : public EditorTestEffect {
public:
    TQVersion getVersion() override { return {1, 5, 12}; }
};

// A 300 x 120 point page image among the test's resources.
const char* versionPageImage() {
    static const bool written = [] {
        EditorTestEffect effect;
        RecordingEditorHost host(&effect);
        HeadlessEditor painter(&effect, 300, 120);
        painter.setHost(&host);
        if (!painter.open(nullptr)) return false;
        const bool ok = writeFramePNG(painter.getFrame(), testHome() + "/VersionPage.png");
        painter.close();
        return ok;
    }();
    return written ? "VersionPage.png" : nullptr;
}
} // namespace

// The page is centred across the container at pageY; with a toolbar it reaches up over it by 12 to
// 24 points, by how little room the container leaves.
TEST(VersionSplash, TheGenericSplashPlacesItsPageAndVersionText) {
    const char* image = versionPageImage();
    ASSERT_NE(image, nullptr);
    struct Case {
        bool toolbar;
        double containerHeight; // d = (height - 120) / 2
        double up;
    };
    const Case cases[] = {{false, 40, 0}, {true, 200, -12}, {true, 80, -20}, {true, 40, -24}};
    const CRect clickArea(10, 5, 110, 45);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "toolbar " << c.toolbar << ", height " << c.containerHeight);
        VersionedEffect effect;
        RecordingEditorHost host(&effect);
        std::unique_ptr<HeadlessEditor> editor = c.toolbar ? std::make_unique<ToolbarEditor>(&effect, 500)
                                                           : std::make_unique<HeadlessEditor>(&effect);
        editor->setHost(&host);
        ASSERT_TRUE(editor->open(nullptr));
        auto* container = new CViewContainer(CRect(0, 0, 501, c.containerHeight));
        editor->addVersionSplash(container, clickArea, image, 30, 40);
        CTQVersionSplashScreen* splash = nullptr;
        container->forEachChild([&](CView* view) { splash = dynamic_cast<CTQVersionSplashScreen*>(view); });
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(splash->getViewSize(), clickArea);
        EXPECT_EQ(splash->pageRect(), CRect(100, 30 + c.up, 400, 30 + c.up + 120));
        ASSERT_NE(splash->versionText(), nullptr);
        EXPECT_STREQ(splash->versionText(), "1.5.12");
        EXPECT_EQ(splash->alignment(), CTQVersionSplashScreen::kAlignLeft);
        EXPECT_EQ(splash->textPosition(), CPoint(57, 95));
        EXPECT_EQ(splash->fontSize(), 10);
        EXPECT_EQ(std::string(splash->font()->getName()), kNormalFontSmall->getName());
        EXPECT_EQ(splash->textColour(), CColor(0, 0, 0, 255));
        container->forget();
        editor->close();
    }

    // On a frame without toolbar: a click in the area opens the page, a click on the page closes it.
    VersionedEffect effect;
    RecordingEditorHost host(&effect);
    HeadlessEditor editor(&effect, 500, 200);
    editor.setHost(&host);
    ASSERT_TRUE(editor.open(nullptr));
    editor.addVersionSplash(editor.getFrame(), clickArea, image, 30, 40);
    CTQVersionSplashScreen* splash = nullptr;
    editor.getFrame()->forEachChild([&](CView* view) {
        if (auto* s = dynamic_cast<CTQVersionSplashScreen*>(view)) splash = s;
    });
    ASSERT_NE(splash, nullptr);
    EditorEvents::click(editor.getFrame(), CPoint(200, 100));
    EXPECT_FALSE(splash->isOpen()) << "outside the click area";
    EditorEvents::click(editor.getFrame(), CPoint(109, 44));
    ASSERT_TRUE(splash->isOpen());
    EXPECT_EQ(editor.getFrame()->getModalView(), splash->page());
    EXPECT_EQ(splash->page()->getViewSize(), CRect(100, 30, 400, 150));
    EditorEvents::click(editor.getFrame(), CPoint(200, 100));
    EXPECT_FALSE(splash->isOpen());
    editor.close();
}

// Writes the toolbar with the overlay shown at 50, 100 and 200 % when VMC_PANEL_PICTURE names a file
// (for looking at them).
TEST(AssignmentOverlay, DrawsHeadlessAtEveryScale) {
    const char* path = std::getenv("VMC_PANEL_PICTURE");
    if (path == nullptr) GTEST_SKIP() << "VMC_PANEL_PICTURE not set";
    OverlayRig rig(600, CRect(250, 60, 300, 110));
    ASSERT_TRUE(rig.opened);
    EditorTestEffect& effect = rig.effect;
    ToolbarEditor& editor = rig.editor;
    rig.buildToolbar();
    editor.setMidiLearnMode(true);
    effect.beginEdit(2);
    effect.handleControlChange(7, 0.5f);
    editor.refreshControls();
    for (const float scale : {0.5f, 1.0f, 2.0f}) {
        editor.setUIScale(scale);
        editor.refreshControls();
        const std::string name =
            std::string(path) + ".overlay" + std::to_string(std::lround(scale * 100)) + ".png";
        EXPECT_TRUE(writeFramePNG(editor.getFrame(), name, 1.0));
    }
    editor.close();
}
