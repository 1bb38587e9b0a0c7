#include <gtest/gtest.h>
#include <vector>

#include "editor/framework/TQBitmapCache.h"
#include "editor/framework/TQBitmapTransforms.h"
#include "editor/framework/TQHeadlessDraw.h"
#include "editor/framework/controls/TQFilmstripChanges.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/coffscreencontext.h"
#include "vstgui/lib/platform/platformfactory.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;

namespace {

// A width x height pixel image: left half opaque red, right half half-covered green.
std::vector<uint8_t> halvesPNG(int32_t width, int32_t height) {
    auto context = COffscreenContext::create(CPoint(width, height), 1.0);
    context->beginDraw();
    context->setFillColor(CColor(255, 0, 0, 255));
    context->drawRect(CRect(0, 0, width / 2, height), kDrawFilled);
    context->setFillColor(CColor(0, 255, 0, 128));
    context->drawRect(CRect(width / 2, 0, width, height), kDrawFilled);
    context->endDraw();
    return encodePNG(context->getBitmap());
}

std::vector<uint8_t> testPNG() {
    return halvesPNG(4, 2);
}

struct Pixel {
    uint32_t r, g, b, a;
};

Pixel pixelAt(CBitmap* bitmap, int x, int y) {
    CTQDirectPixelAccess access(bitmap);
    bitmap->remember(); // the access object releases one reference
    TQPixelRecord record;
    EXPECT_TRUE(access.lock(record));
    const uint32_t word = record.pixels[y * record.stride + x];
    Pixel p{(word >> record.redShift) & 0xFF, (word >> record.greenShift) & 0xFF,
            (word >> record.blueShift) & 0xFF, (word >> record.alphaShift) & 0xFF};
    access.unlock(record);
    return p;
}

} // namespace

TEST(BitmapCache, SameSourceGivesSameBitmapAndResolutionsAreApart) {
    static const std::vector<uint8_t> png = testPNG();
    ASSERT_FALSE(png.empty());
    CBitmap* first = getBitmap(TQBitmapSource::memory(png.data(), static_cast<int64_t>(png.size()), 2));
    CBitmap* again = getBitmap(TQBitmapSource::memory(png.data(), static_cast<int64_t>(png.size()), 2));
    CBitmap* single = getBitmap(TQBitmapSource::memory(png.data(), static_cast<int64_t>(png.size()), 1));
    EXPECT_EQ(first, again);
    EXPECT_NE(first, single);
    // Sizes are in points: the 2x image is half its pixel size.
    EXPECT_EQ(first->getWidth(), 2);
    EXPECT_EQ(single->getWidth(), 4);
    first->forget();
    again->forget();
    single->forget();
}

TEST(BitmapCache, UnreadableSourcesGiveEmptyBitmapsNotNull) {
    const uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const TQBitmapSource& source :
         {TQBitmapSource::file("no such image.png"), TQBitmapSource::file("../escape.png"),
          TQBitmapSource::memory(garbage, sizeof garbage), TQBitmapSource::memory(nullptr, 0)}) {
        CBitmap* bitmap = getBitmap(source);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->getWidth(), 0);
        EXPECT_EQ(bitmap->getHeight(), 0);
        // It draws (nothing) like any other image.
        auto context = COffscreenContext::create(CPoint(4, 4), 1.0);
        context->beginDraw();
        bitmap->draw(context, CRect(0, 0, 4, 4));
        context->endDraw();
        bitmap->forget();
    }
}

TEST(BitmapCache, EmptyingKeepsBitmapsThatOthersHold) {
    static const std::vector<uint8_t> png = testPNG();
    CBitmap* held = getBitmap(TQBitmapSource::memory(png.data(), static_cast<int64_t>(png.size()), 3));
    EXPECT_GT(cachedBitmapCount(), 0);
    releaseCachedBitmaps();
    EXPECT_EQ(cachedBitmapCount(), 0);
    // Still ours: under the address sanitizer a freed bitmap would fail here.
    EXPECT_EQ(held->getWidth(), 4.0 / 3.0);
    held->forget();
    CBitmap* fresh = getBitmap(TQBitmapSource::memory(png.data(), static_cast<int64_t>(png.size()), 3));
    EXPECT_NE(fresh, nullptr);
    fresh->forget();
}

TEST(BitmapTransforms, TintMixesTowardsTheColourByItsAlpha) {
    static const std::vector<uint8_t> png = testPNG();
    CBitmap* source = decodePNG(png.data(), static_cast<int64_t>(png.size()), 2);
    ASSERT_NE(source, nullptr);
    const Pixel red = pixelAt(source, 0, 0);
    const Pixel green = pixelAt(source, 3, 1);
    ASSERT_EQ(red.a, 255u);
    ASSERT_NEAR(green.a, 128u, 1u);

    struct Case {
        CColor tint;
        Pixel expectRed, expectGreen;
    };
    // Alpha 0: own colours scaled by coverage/256; alpha 255: the tint at the pixel's coverage.
    const Case cases[] = {
        {CColor(0, 0, 255, 0),
         {red.a * ((red.r * 255) / 256) / 256, 0, 0, red.a},
         {0, green.a * ((green.g * 255) / 256) / 256, 0, green.a}},
        {CColor(0, 0, 255, 255),
         {0, 0, red.a * ((255 * 255) / 256) / 256, red.a},
         {0, 0, green.a * ((255 * 255) / 256) / 256, green.a}},
    };
    for (const Case& c : cases) {
        CBitmap* tinted = tintedCopy(source, c.tint);
        ASSERT_NE(tinted, nullptr);
        EXPECT_EQ(tinted->getWidth(), source->getWidth());
        const Pixel r = pixelAt(tinted, 0, 0);
        const Pixel g = pixelAt(tinted, 3, 1);
        EXPECT_EQ(r.r, c.expectRed.r);
        EXPECT_EQ(r.b, c.expectRed.b);
        EXPECT_EQ(r.a, c.expectRed.a);
        EXPECT_EQ(g.g, c.expectGreen.g);
        EXPECT_EQ(g.b, c.expectGreen.b);
        EXPECT_EQ(g.a, c.expectGreen.a);
        tinted->forget();
    }
    // The source is untouched.
    EXPECT_EQ(pixelAt(source, 0, 0).r, red.r);
    source->forget();
    EXPECT_EQ(tintedCopy(nullptr, CColor()), nullptr);
}

TEST(BitmapTransforms, PixelAccessNeverWaitsForASecondLocker) {
    static const std::vector<uint8_t> png = testPNG();
    CTQDirectPixelAccess access(decodePNG(png.data(), static_cast<int64_t>(png.size()), 2));
    EXPECT_EQ(access.width(), 2);
    EXPECT_EQ(access.height(), 1);
    TQPixelRecord first, second;
    ASSERT_TRUE(access.lock(first));
    EXPECT_EQ(first.width, 4);
    EXPECT_GE(first.stride, 4);
    EXPECT_FALSE(access.lock(second));
    access.unlock(first);
    EXPECT_TRUE(access.lock(second));
    access.unlock(second);

    CTQDirectPixelAccess none(nullptr);
    EXPECT_EQ(none.width(), 0);
    EXPECT_FALSE(none.lock(first));
}

namespace {

// The four bytes of a pixel of the representation drawn at `pixelsPerPoint`, as stored.
std::vector<uint8_t> storedPixel(CBitmap* bitmap, double pixelsPerPoint, int x, int y) {
    auto platform = bitmap->getBestPlatformBitmapForScaleFactor(pixelsPerPoint);
    auto access = platform->lockPixels(true);
    const uint8_t* p = access->getAddress() + y * access->getBytesPerRow() + x * 4;
    return std::vector<uint8_t>(p, p + 4);
}

} // namespace

// Drawing at a shown scale takes a copy reduced once, for images cached before and after the scale
// was first shown; a size the factor does not divide keeps only its decoded image. An image shown
// only at scales its copies serve lets its decoded image go until a scale needs it again.
TEST(BitmapCache, AShownScaleGivesEveryImageOneReducedCopy) {
    static const std::vector<uint8_t> png = halvesPNG(8, 4);
    ASSERT_FALSE(png.empty());
    const auto source = [&](int32_t resolution) {
        return TQBitmapSource::memory(png.data(), static_cast<int64_t>(png.size()), resolution);
    };
    CBitmap* early = getBitmap(source(1)); // 8 x 4 points
    const std::vector<uint8_t> red = storedPixel(early, 1, 0, 0);
    const std::vector<uint8_t> green = storedPixel(early, 1, 7, 3);
    prepareBitmapsForScale(0.5);
    prepareBitmapsForScale(0.5);          // once is enough
    CBitmap* late = getBitmap(source(4)); // 2 x 1 points
    // Shown only at half a pixel per point, the early image keeps only its copy.
    EXPECT_EQ(std::distance(early->begin(), early->end()), 1);
    struct Case {
        CBitmap* bitmap;
        int32_t width, height; // pixels of the reduced copy
    };
    for (const Case& c : {Case{early, 4, 2}, Case{late, 1, 0}}) {
        auto reduced = c.bitmap->getBestPlatformBitmapForScaleFactor(0.5);
        if (c.height == 0) {
            EXPECT_NE(reduced->getScaleFactor(), 0.5) << "8 x 4 pixels do not reduce by 8";
            continue;
        }
        ASSERT_EQ(reduced->getScaleFactor(), 0.5);
        EXPECT_EQ(reduced->getSize(), CPoint(c.width, c.height));
        EXPECT_EQ(c.bitmap->getWidth(), c.width * 2) << "the size in points stays";
        EXPECT_EQ(storedPixel(c.bitmap, 0.5, 0, 0), red);
        EXPECT_EQ(storedPixel(c.bitmap, 0.5, c.width - 1, c.height - 1), green);
    }
    // At 2 pixels per point the late image reduces by 2; the early one, which no whole factor
    // takes there, is decoded again and keeps its copy.
    prepareBitmapsForScale(2);
    auto twice = late->getBestPlatformBitmapForScaleFactor(2);
    EXPECT_EQ(twice->getScaleFactor(), 2);
    EXPECT_EQ(twice->getSize(), CPoint(4, 2));
    EXPECT_EQ(early->getPlatformBitmap()->getScaleFactor(), 1);
    EXPECT_EQ(storedPixel(early, 1, 0, 0), red);
    EXPECT_EQ(early->getBestPlatformBitmapForScaleFactor(0.5)->getScaleFactor(), 0.5);
    early->forget();
    late->forget();
}

// A filmstrip's frames each know where they differ from what most frames show: the dot of frame 1
// at its pixel (a point wider, in points at the decoded resolution of 2), nothing for the plain
// frames; a change of frame redraws the union of the two, nothing between two plain frames, and
// the whole view when the strip cannot be read.
TEST(FilmstripChanges, EachFrameKnowsWhereItDiffersAndAChangeRedrawsTheUnion) {
    VSTGUI::PlatformBitmapPtr image = getPlatformFactory().createBitmap(CPoint(8, 24));
    ASSERT_TRUE(image);
    {
        auto pixels = image->lockPixels(true);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 8; ++x) {
                uint8_t* p = pixels->getAddress() + y * pixels->getBytesPerRow() + x * 4;
                const bool dot = y == 8 + 5 && x == 6; // frame 1, pixel (6, 5)
                p[0] = dot ? 255 : 10, p[1] = 20, p[2] = 30, p[3] = 255;
            }
    }
    image->setScaleFactor(2.0);
    auto* strip = new CBitmap(image);
    const auto areas = filmstripChanges(strip, 3);
    ASSERT_NE(areas, nullptr);
    ASSERT_EQ(areas->size(), 3u);
    EXPECT_TRUE((*areas)[0].isEmpty());
    EXPECT_EQ((*areas)[1], CRect(2, 1, 5, 4)); // pixel 6..7 x 5..6 is points 3..3.5 x 2.5..3
    EXPECT_TRUE((*areas)[2].isEmpty());
    EXPECT_EQ(filmstripChanges(strip, 3), areas); // read once

    const CRect view(100, 50, 104, 54);
    EXPECT_TRUE(frameChangeArea(areas.get(), 0, 2, view).isEmpty());
    EXPECT_EQ(frameChangeArea(areas.get(), 2, 1, view), CRect(102, 51, 104, 54));
    EXPECT_EQ(frameChangeArea(nullptr, 0, 1, view), view);
    EXPECT_EQ(frameChangeArea(areas.get(), 0, 3, view), view);
    EXPECT_EQ(filmstripChanges(strip, 5), nullptr); // 12 rows do not make 5 frames
    strip->forget();
}
