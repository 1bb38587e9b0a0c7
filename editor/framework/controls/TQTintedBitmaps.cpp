#include "editor/framework/controls/TQTintedBitmaps.h"

#include "editor/framework/TQBitmapTransforms.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/platform/iplatformbitmap.h"

namespace TQEditorHelpers {
namespace {
int64_t copyCount = 0;
} // namespace

TQTintedBitmaps::~TQTintedBitmaps() {
    clear();
}

VSTGUI::CBitmap* TQTintedBitmaps::tinted(VSTGUI::CBitmap* source, const VSTGUI::CColor& tint) {
    if (source == nullptr) return nullptr;
    const void* image = source->getPlatformBitmap().get();
    for (Entry& entry : entries_) {
        if (entry.source != source || !(entry.tint == tint)) continue;
        if (entry.image == image) return entry.copy;
        // Made from an image the source no longer has first: made again from the present one.
        if (entry.copy != nullptr) entry.copy->forget();
        entry.copy = tintedCopy(source, tint);
        if (entry.copy != nullptr) ++copyCount;
        entry.image = image;
        return entry.copy;
    }
    // A failed tint is remembered as well, so that drawing never retries it.
    VSTGUI::CBitmap* copy = tintedCopy(source, tint);
    if (copy != nullptr) ++copyCount;
    source->remember();
    entries_.push_back({source, image, tint, copy});
    return copy;
}

void TQTintedBitmaps::clear() {
    for (Entry& entry : entries_) {
        if (entry.copy != nullptr) entry.copy->forget();
        entry.source->forget();
    }
    entries_.clear();
}

int64_t TQTintedBitmaps::copiesMade() {
    return copyCount;
}

} // namespace TQEditorHelpers
