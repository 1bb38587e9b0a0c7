/*
 * Makes altered copies of VSTGUI bitmaps by handing their raw 32-bit pixels to a plain function.
 * CTQBitmapTransforms::apply copies the source's pixels into a new platform bitmap and wraps it in
 * a CBitmap owned by a CTQDirectPixelAccess. It locks that bitmap to fill a TQPixelRecord with the
 * pixel address, sizes and per-format channel shifts, runs the function, then unlocks, which
 * releases the pixel access. The source bitmap is only read. colourTintPixels is one such
 * function, and tintedCopy runs it with a colour.
 */
#include "editor/framework/TQBitmapTransforms.h"

#include <cstring>

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/platform/iplatformbitmap.h"
#include "vstgui/lib/platform/platformfactory.h"

namespace TQEditorHelpers {
namespace {

struct ChannelShifts {
    int32_t red, green, blue, alpha;
};

// Turns the platform's pixel format into channel bit offsets; kBGRA and any format not listed here
// reach the final return.
ChannelShifts shiftsFor(VSTGUI::IPlatformBitmapPixelAccess::PixelFormat format) {
    switch (format) {
    case VSTGUI::IPlatformBitmapPixelAccess::kARGB:
        return {8, 16, 24, 0};
    case VSTGUI::IPlatformBitmapPixelAccess::kRGBA:
        return {0, 8, 16, 24};
    case VSTGUI::IPlatformBitmapPixelAccess::kABGR:
        return {24, 16, 8, 0};
    case VSTGUI::IPlatformBitmapPixelAccess::kBGRA:
        break;
    }
    return {16, 8, 0, 24};
}

// Blends each colour channel towards the tint by the tint's alpha, then scales it by the pixel's
// alpha, which is kept as it is; every division is by 256. Example: tint red 255 at alpha 128 over
// a red channel of 100 with pixel alpha 255 gives 255*128/256 = 127 plus 100*127/256 = 49, so 176,
// then 255*176/256 = 175.
inline uint32_t tintPixel(uint32_t pixel, const TQPixelRecord& r, const uint8_t* tint) {
    const uint32_t a = (pixel >> r.alphaShift) & 0xFF;
    const uint32_t tA = tint[3];
    auto channel = [&](int32_t shift, uint32_t tintChannel) {
        const uint32_t c = (pixel >> shift) & 0xFF;
        return ((a * ((tintChannel * tA) / 256 + (c * (255 - tA)) / 256)) / 256) << shift;
    };
    return channel(r.redShift, tint[0]) | channel(r.greenShift, tint[1]) | channel(r.blueShift, tint[2]) |
           (a << r.alphaShift);
}

} // namespace

CTQDirectPixelAccess::CTQDirectPixelAccess(VSTGUI::CBitmap* bitmap) : bitmap_(bitmap) {}

CTQDirectPixelAccess::~CTQDirectPixelAccess() {
    if (bitmap_ != nullptr) bitmap_->forget();
}

int32_t CTQDirectPixelAccess::width() {
    return bitmap_ != nullptr ? static_cast<int32_t>(bitmap_->getWidth()) : 0;
}

int32_t CTQDirectPixelAccess::height() {
    return bitmap_ != nullptr ? static_cast<int32_t>(bitmap_->getHeight()) : 0;
}

bool CTQDirectPixelAccess::lock(TQPixelRecord& record) {
    if (bitmap_ == nullptr || bitmap_->getPlatformBitmap() == nullptr) return false;
    if (!mutex_.tryLock()) return false;
    auto platform = bitmap_->getPlatformBitmap();
    auto access = platform->lockPixels(true);
    // The mutex is released again so that a refused pixel lock does not leave this object locked
    // for good.
    if (!access) {
        mutex_.unlock();
        return false;
    }
    const ChannelShifts shifts = shiftsFor(access->getPixelFormat());
    record.pixels = reinterpret_cast<uint32_t*>(access->getAddress());
    // These sizes come from the platform bitmap in pixels, unlike width() and height(), so a
    // 100-point bitmap at scale factor 2 gives a record width of 200.
    record.width = static_cast<int32_t>(platform->getSize().x);
    record.height = static_cast<int32_t>(platform->getSize().y);
    record.stride = static_cast<int32_t>(access->getBytesPerRow() / 4);
    record.redShift = shifts.red;
    record.greenShift = shifts.green;
    record.blueShift = shifts.blue;
    record.alphaShift = shifts.alpha;
    // The extra reference keeps the access alive after the local shared pointer is dropped at
    // return; unlock releases it.
    access->remember();
    record.access = access.get();
    return true;
}

void CTQDirectPixelAccess::unlock(TQPixelRecord& record) {
    if (record.access == nullptr) return;
    record.access->forget(); // the last reference writes the pixels back
    record = TQPixelRecord{};
    mutex_.unlock();
}

VSTGUI::CBitmap* CTQDirectPixelAccess::bitmap() {
    return bitmap_;
}

CTQBitmapTransforms& CTQBitmapTransforms::instance() {
    static auto* transforms = new CTQBitmapTransforms;
    return *transforms;
}

VSTGUI::CBitmap* CTQBitmapTransforms::apply(VSTGUI::CBitmap* bitmap, TQPixelFunction function,
                                            void* userData) {
    if (bitmap == nullptr || bitmap->getPlatformBitmap() == nullptr) return nullptr;
    auto source = bitmap->getPlatformBitmap();
    const VSTGUI::CPoint pixelSize = source->getSize();
    if (pixelSize.x < 1 || pixelSize.y < 1) return nullptr;
    auto sourcePixels = source->lockPixels(true);
    auto copy = VSTGUI::getPlatformFactory().createBitmap(pixelSize);
    if (!sourcePixels || !copy) return nullptr;
    {
        // The copy's pixel lock ends with this block, before the access object locks the copy
        // again below.
        auto copyPixels = copy->lockPixels(true);
        if (!copyPixels) return nullptr;
        // The two bitmaps may pad their rows differently, so each row is copied at its own offset
        // and only as many bytes as the shorter row length.
        const uint32_t rowBytes = std::min(sourcePixels->getBytesPerRow(), copyPixels->getBytesPerRow());
        for (int32_t y = 0; y < static_cast<int32_t>(pixelSize.y); ++y)
            std::memcpy(copyPixels->getAddress() + y * copyPixels->getBytesPerRow(),
                        sourcePixels->getAddress() + y * sourcePixels->getBytesPerRow(), rowBytes);
    }
    sourcePixels = nullptr;
    // The copy keeps the source's scale factor, so the new CBitmap has the same size in points.
    copy->setScaleFactor(source->getScaleFactor());

    auto* owner = new CTQDirectPixelAccess(new VSTGUI::CBitmap(copy));
    TQPixelRecord record;
    if (owner->lock(record)) {
        if (function != nullptr) function(record, userData);
        owner->unlock(record);
    }
    VSTGUI::CBitmap* result = owner->bitmap();
    result->remember(); // the caller's, kept past the access object
    // Deleting the access object drops its reference, leaving the one taken above as the caller's.
    delete owner;
    return result;
}

void colourTintPixels(TQPixelRecord& record, void* userData) {
    const auto* tint = static_cast<const uint8_t*>(userData);
    for (int32_t y = 0; y < record.height; ++y) {
        uint32_t* row = record.pixels + static_cast<size_t>(y) * record.stride;
        int32_t x = 0;
        // Four pixels per pass, then the rest one by one: a width of 10 takes two passes of four
        // and two single pixels.
        for (; x + 4 <= record.width; x += 4) {
            row[x] = tintPixel(row[x], record, tint);
            row[x + 1] = tintPixel(row[x + 1], record, tint);
            row[x + 2] = tintPixel(row[x + 2], record, tint);
            row[x + 3] = tintPixel(row[x + 3], record, tint);
        }
        for (; x < record.width; ++x)
            row[x] = tintPixel(row[x], record, tint);
    }
}

VSTGUI::CBitmap* tintedCopy(VSTGUI::CBitmap* bitmap, const VSTGUI::CColor& tint) {
    // The array only has to live through apply, which runs the function before returning; its
    // order matches the tint indexes 0 to 3 that tintPixel reads.
    uint8_t colour[4] = {tint.red, tint.green, tint.blue, tint.alpha};
    return CTQBitmapTransforms::instance().apply(bitmap, &colourTintPixels, colour);
}

} // namespace TQEditorHelpers
