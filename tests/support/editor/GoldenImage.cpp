/*
 * Checks a frame's headless 2x rendering against a stored PNG, or rewrites that PNG when
 * VMC_UPDATE_GOLDEN starts with '1'. Both bitmaps are locked for direct pixel access and compared
 * channel by channel. A pixel counts as odd when any of its four 8-bit channels differs by more
 * than the tolerance, and the test fails only when the odd pixels exceed a fraction of the
 * picture.
 */
#include "editor/GoldenImage.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

#include "common/TemporaryFolder.h"
#include "editor/framework/TQBitmapCache.h"
#include "editor/framework/TQBitmapTransforms.h"
#include "editor/framework/TQHeadlessDraw.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cframe.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;

namespace {

// Channel differences up to this are rounding and antialiasing, not a change of looks.
constexpr int32_t kChannelTolerance = 8;
// The fraction of all pixels that may be odd: a 400 x 200 picture allows 800.
constexpr double kAllowedOddPixels = 0.01;

std::string goldenPath(const std::string& folder, const std::string& name) {
    return folder + "/" + name + ".png";
}

// Compares a drawn frame with its golden picture, or writes the picture when asked to.
} // namespace

void expectMatchesGolden(CFrame* frame, const std::string& folder, const std::string& name) {
    auto drawn = owned(drawFrameToBitmap(frame, 2.0));
    ASSERT_NE(drawn, nullptr);
    // Only the first character is checked, so any value starting with '1' updates the picture.
    if (const char* update = std::getenv("VMC_UPDATE_GOLDEN"); update != nullptr && *update == '1') {
        ASSERT_TRUE(writeFramePNG(frame, goldenPath(folder, name), 2.0));
        GTEST_SKIP() << "wrote " << goldenPath(folder, name);
    }
    const std::vector<uint8_t> bytes = readFileBytes(goldenPath(folder, name));
    ASSERT_FALSE(bytes.empty()) << "missing " << goldenPath(folder, name);
    auto golden = owned(decodePNG(bytes.data(), static_cast<int64_t>(bytes.size()), 2));
    ASSERT_NE(golden, nullptr);

    drawn->remember();
    golden->remember();
    CTQDirectPixelAccess drawnAccess(drawn), goldenAccess(golden);
    TQPixelRecord a, b;
    ASSERT_TRUE(drawnAccess.lock(a));
    ASSERT_TRUE(goldenAccess.lock(b));
    // The sizes must agree before the loops below index both pixel arrays with one set of
    // coordinates.
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    int64_t oddPixels = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x) {
            // Rows are stride pixels apart, which may exceed the width.
            const uint32_t p = a.pixels[y * a.stride + x], q = b.pixels[y * b.stride + x];
            for (int32_t shift = 0; shift < 32; shift += 8) {
                const int32_t difference =
                    static_cast<int32_t>((p >> shift) & 0xFF) - static_cast<int32_t>((q >> shift) & 0xFF);
                if (std::abs(difference) > kChannelTolerance) {
                    ++oddPixels;
                    // One bad channel is enough; breaking keeps a pixel from counting more than
                    // once.
                    break;
                }
            }
        }
    drawnAccess.unlock(a);
    goldenAccess.unlock(b);
    EXPECT_LE(oddPixels, static_cast<int64_t>(kAllowedOddPixels * a.width * a.height))
        << name << ": " << oddPixels << " pixels differ";
}
