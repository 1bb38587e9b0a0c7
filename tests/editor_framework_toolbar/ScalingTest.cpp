/*
 * Checks how the editor's scale index is stored on the effect, applied when the editor opens, and
 * chosen from the toolbar's scale menu. A fake screen query returns the file-level screen value,
 * so each case sets the screen size before opening the editor. SetUp installs the fake query and
 * resets the stored index. TearDown removes the query and resets the index again, so other tests
 * see the normal query and the default index.
 */
#include <gtest/gtest.h>

#include "ToolbarEditor.h"
#include "editor/framework/TQScreen.h"
#include "editor/framework/TQUIScale.h"
#include "editor/framework/controls/CTQUIScalingOptionMenu.h"
#include "vstgui/lib/cframe.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;

namespace {

// fakeScreen reads this on every screen query. The second test overwrites it for each case, and
// nothing here sets it back.
TQScreenSize screen{TQScreenSize::kScreen, 1280, 800};
TQScreenSize fakeScreen(CFrame*) {
    return screen;
}

class ScalingTest : public ::testing::Test {
protected:
    void SetUp() override {
        setScreenQueryForTesting(&fakeScreen);
        storeScaleIndex(&effect, kDefaultScaleIndex);
    }
    void TearDown() override {
        setScreenQueryForTesting(nullptr);
        storeScaleIndex(&effect, kDefaultScaleIndex);
    }
    EditorTestEffect effect;
};

} // namespace

TEST_F(ScalingTest, TheStoredSizeOpensTheEditorAndAChoiceIsStored) {
    // The index stored before opening decides the opening scale: index 1 gives 0.75.
    storeScaleIndex(&effect, 1);
    RecordingEditorHost host(&effect);
    ToolbarEditor editor(&effect, 600, 0x08);
    editor.setHost(&host);
    ASSERT_TRUE(editor.openWith({}));
    EXPECT_FLOAT_EQ(editor.getScale(), 0.75f);
    EXPECT_EQ(host.resizeWidth, 450); // 600 x 0.75
    auto* menu = editor.bar()->scaleMenu();
    ASSERT_NE(menu, nullptr);
    // The menu's value is the index itself, not the scale factor.
    EXPECT_EQ(menu->getValue(), 1.0f);
    // Choosing from the menu applies the new scale at once and stores the index on the effect.
    menu->selectScale(3);
    EXPECT_FLOAT_EQ(editor.getScale(), 1.25f);
    EXPECT_EQ(storedScaleIndex(&effect), 3);
    editor.close();
}

TEST_F(ScalingTest, TooLargeForTheScreenStepsDownAndStoresWhatWasApplied) {
    struct Case {
        TQScreenSize screen;
        int32_t chosen;
        int32_t applied;
    };
    // The editor is 600 x 248 points.
    const Case cases[] = {
        {{TQScreenSize::kScreen, 1280, 800}, 4, 4}, // 900 x 372 fits in 1230 x 750
        {{TQScreenSize::kScreen, 800, 600}, 4, 3},  // 750 fits 750, 900 does not
        {{TQScreenSize::kScreen, 500, 400}, 4, 1},  // 450 fits 450
        {{TQScreenSize::kNoScreen, 0, 0}, 3, 0},    // no screen: down to the smallest
        {{TQScreenSize::kNoWindow, 0, 0}, 4, 4},    // no window yet: as chosen
    };
    // Each case chooses index 4 or 3 and expects the largest index not above it whose size fits
    // the screen less 50 points each way. The applied index, not the chosen one, is stored and
    // shown in the menu. For example, 800 x 600 leaves 750 points of width, so 1.5 (900) steps
    // down to 1.25 (750).
    for (const Case& c : cases) {
        screen = c.screen;
        RecordingEditorHost host(&effect);
        ToolbarEditor editor(&effect, 600, 0x08);
        editor.setHost(&host);
        ASSERT_TRUE(editor.openWith({}));
        auto* menu = editor.bar()->scaleMenu();
        menu->selectScale(c.chosen);
        EXPECT_EQ(storedScaleIndex(&effect), c.applied) << c.screen.width;
        EXPECT_FLOAT_EQ(editor.getScale(), scaleFactorForIndex(c.applied));
        EXPECT_EQ(menu->getValue(), static_cast<float>(c.applied));
        editor.close();
    }
}

TEST_F(ScalingTest, ANarrowEditorInTheNarrowHostIsWidened) {
    RecordingEditorHost host(&effect);
    // Index 0 stays stored, but with this host name and a 300-point editor the applied scale
    // widens the editor to about 451 points.
    host.hostName = "Pro Tools Ultimate";
    ToolbarEditor editor(&effect, 300, 0x08);
    editor.setHost(&host);
    ASSERT_TRUE(editor.openWith({}));
    editor.bar()->scaleMenu()->selectScale(0);
    EXPECT_NEAR(300 * editor.getScale(), 451, 4);
    EXPECT_EQ(storedScaleIndex(&effect), 0);
    editor.close();
}
