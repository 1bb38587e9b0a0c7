#include "editor/framework/controls/TQTintedBitmaps.h"

#include "editor/framework/TQBitmapTransforms.h"
#include "vstgui/lib/cbitmap.h"

namespace TQEditorHelpers {
namespace {
int64_t copyCount = 0;
} // namespace

TQTintedBitmaps::~TQTintedBitmaps() {
    clear();
}

VSTGUI::CBitmap* TQTintedBitmaps::tinted(VSTGUI::CBitmap* source, const VSTGUI::CColor& tint) {
    if (source == nullptr) return nullptr;
    for (const Entry& entry : entries_)
        if (entry.source == source && entry.tint == tint) return entry.copy;
    // A failed tint is remembered as well, so that drawing never retries it.
    VSTGUI::CBitmap* copy = tintedCopy(source, tint);
    if (copy != nullptr) ++copyCount;
    source->remember();
    entries_.push_back({source, tint, copy});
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
