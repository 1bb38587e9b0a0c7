#include <gtest/gtest.h>

#include "editor/framework/artwork/TQEmbeddedImages.h"
#include "editor/framework/toolbar/CTQPluginToolbarContainer.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/platform/iplatformbitmap.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;

namespace {

struct ExpectedImage {
    const char* name;
    double frameWidth, frameHeight; // points
    int frames;                     // stacked from the top
    int columns;                    // equal cells side by side (the bank strips)
};

// The frame sizes the toolbar, the information bar and the overlay take their controls' sizes from.
const ExpectedImage kImages[] = {
    {"BypassButton", 32, 24, 2, 1},
    {"UndoButton", 24, 24, 2, 1},
    {"RedoButton", 24, 24, 2, 1},
    {"BankButtons", 112, 24, 2, 4},
    {"BankButtonsCompact", 80, 24, 2, 4},
    {"CopyButton", 44, 24, 2, 1},
    {"PasteButton", 48, 24, 2, 1},
    {"ResetButton", 48, 24, 2, 1},
    {"CopyButtonCompact", 24, 24, 2, 1},
    {"PasteButtonCompact", 24, 24, 2, 1},
    {"ResetButtonCompact", 24, 24, 2, 1},
    {"MidiLearnButton", 48, 24, 2, 1},
    {"AllNotesOffButton", 24, 24, 2, 1},
    {"ExtraButton", 24, 24, 2, 1},
    {"VendorLogo", 96, 24, 2, 1},
    {"InfoMenuButton", 24, 24, 2, 1},
    {"PluginInfoMenuButton", 24, 24, 2, 1},
    {"RemoveButton", 24, 24, 2, 1},
    {"LockIcon", 12, 14, 1, 1},
};

} // namespace

TEST(BuiltInImages, EveryImageIsEmbeddedDecodesAndSplitsIntoWholePixelFrames) {
    for (const ExpectedImage& expected : kImages) {
        SCOPED_TRACE(expected.name);
        ASSERT_NE(findEmbeddedImage(expected.name), nullptr);
        CBitmap* bitmap = builtInImage(expected.name);
        ASSERT_NE(bitmap, nullptr);
        ASSERT_NE(bitmap->getPlatformBitmap(), nullptr);
        EXPECT_EQ(bitmap->getWidth(), expected.frameWidth);
        EXPECT_EQ(bitmap->getHeight(), expected.frameHeight * expected.frames);
        // Drawn at 2x: every frame and cell starts on a whole pixel.
        const CPoint pixels = bitmap->getPlatformBitmap()->getSize();
        EXPECT_EQ(bitmap->getPlatformBitmap()->getScaleFactor(), 2.0);
        EXPECT_EQ(static_cast<int>(pixels.y) % (2 * expected.frames), 0);
        EXPECT_EQ(static_cast<int>(pixels.x) % (2 * expected.columns), 0);
        bitmap->forget();
    }
    EXPECT_EQ(findEmbeddedImage("NoSuchImage"), nullptr);
}
