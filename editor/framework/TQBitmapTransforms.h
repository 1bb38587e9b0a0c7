#pragma once

#include <cstdint>

#include "framework/platform/TQMutex.h"
#include "vstgui/lib/vstguifwd.h"

namespace VSTGUI {
class IPlatformBitmapPixelAccess;
}

namespace TQEditorHelpers {

// Pixels of a locked bitmap: 32-bit words, premultiplied, with the channel positions of the
// platform's pixel format.
struct TQPixelRecord {
    uint32_t* pixels = nullptr;
    int32_t width = 0;  // pixels
    int32_t height = 0; // pixels
    int32_t stride = 0; // pixels per row
    int32_t redShift = 0;
    int32_t greenShift = 0;
    int32_t blueShift = 0;
    int32_t alphaShift = 0;
    VSTGUI::IPlatformBitmapPixelAccess* access = nullptr; // alive until unlock
};

// Owns one bitmap and gives its pixels to one locker at a time.
class CTQDirectPixelAccess {
public:
    explicit CTQDirectPixelAccess(VSTGUI::CBitmap* bitmap); // takes the caller's reference
    virtual ~CTQDirectPixelAccess();
    CTQDirectPixelAccess(const CTQDirectPixelAccess&) = delete;
    CTQDirectPixelAccess& operator=(const CTQDirectPixelAccess&) = delete;

    virtual int32_t width();  // points
    virtual int32_t height(); // points
    // False without a bitmap or while already locked: never waits.
    virtual bool lock(TQPixelRecord& record);
    virtual void unlock(TQPixelRecord& record);
    virtual VSTGUI::CBitmap* bitmap();

private:
    VSTGUI::CBitmap* bitmap_;
    TQMutex mutex_;
};

using TQPixelFunction = void (*)(TQPixelRecord& record, void* userData);

class CTQBitmapTransforms {
public:
    static CTQBitmapTransforms& instance();
    // A transformed copy (the caller owns it), or null for a null or empty bitmap.
    VSTGUI::CBitmap* apply(VSTGUI::CBitmap* bitmap, TQPixelFunction function, void* userData);
};

// Mixes every pixel's colour towards the tint by the tint's alpha; pixel alpha stays.
// `userData` points at 4 bytes: red, green, blue, alpha.
void colourTintPixels(TQPixelRecord& record, void* userData);
VSTGUI::CBitmap* tintedCopy(VSTGUI::CBitmap* bitmap, const VSTGUI::CColor& tint);

} // namespace TQEditorHelpers
