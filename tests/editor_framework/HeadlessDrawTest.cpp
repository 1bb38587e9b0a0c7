/*
 * Checks that a frame with no window can be drawn into a bitmap at a pixel scale and written as a
 * PNG file. A 30×20 point frame with a red background and a blue container over its right two
 * thirds is drawn at scale 2; its pixels are then read through the direct pixel access, and the
 * PNG file's signature is checked.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "common/TemporaryFolder.h"
#include "editor/framework/TQBitmapCache.h"
#include "editor/framework/TQBitmapTransforms.h"
#include "editor/framework/TQHeadlessDraw.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/cviewcontainer.h"

using namespace VSTGUI;

TEST(HeadlessDraw, AFrameIsDrawnAtTwicePointSizeWithoutAWindow) {
    auto* frame = new CFrame(CRect(0, 0, 30, 20), nullptr);
    auto* box = new CViewContainer(CRect(10, 0, 30, 20));
    box->setBackgroundColor(CColor(0, 0, 255, 255));
    frame->setBackgroundColor(CColor(255, 0, 0, 255));
    frame->addView(box);

    // Scale 2 doubles each side: 30×20 points become 60×40 pixels.
    CBitmap* bitmap = TQEditorHelpers::drawFrameToBitmap(frame, 2.0);
    ASSERT_NE(bitmap, nullptr);
    TQEditorHelpers::CTQDirectPixelAccess access(bitmap);
    TQEditorHelpers::TQPixelRecord record;
    ASSERT_TRUE(access.lock(record));
    EXPECT_EQ(record.width, 60);
    EXPECT_EQ(record.height, 40);
    // The stride is the number of pixels per row, and the record's blue shift picks the blue byte
    // out of the packed pixel.
    auto blueAt = [&](int x, int y) {
        return (record.pixels[y * record.stride + x] >> record.blueShift) & 0xFF;
    };
    // The blue box starts at 10 points, that is pixel 20, all the way down.
    EXPECT_EQ(blueAt(19, 39), 0u);
    EXPECT_EQ(blueAt(20, 39), 255u);
    EXPECT_EQ(blueAt(59, 0), 255u);
    // Every lock is paired with an unlock once the pixel reads are done.
    access.unlock(record);

    const TemporaryFolder folder("vmc-headless-draw");
    const auto path = folder / "drawn.png";
    ASSERT_TRUE(TQEditorHelpers::writeFramePNG(frame, path.string()));
    std::ifstream file(path, std::ios::binary);
    char signature[8] = {};
    file.read(signature, sizeof signature);
    // A PNG file starts with one byte followed by the letters "PNG", so bytes 1 to 3 are compared.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    // A folder that does not exist makes writeFramePNG return false.
    EXPECT_FALSE(TQEditorHelpers::writeFramePNG(frame, "/no/such/folder/picture.png"));
    // Releases the frame made with new; the box goes with it as its child view.
    frame->forget();
}
