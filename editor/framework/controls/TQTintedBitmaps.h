#pragma once

#include <cstdint>
#include <vector>

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/vstguifwd.h"

namespace TQEditorHelpers {

// A control's tinted copies of its bitmaps (dimmed look, learn looks): each source and colour is
// tinted once and kept until the control goes, or until the source's own image changes (the cache
// decodes it again for a larger scale). Main thread only.
class TQTintedBitmaps {
public:
    TQTintedBitmaps() = default;
    ~TQTintedBitmaps();
    TQTintedBitmaps(const TQTintedBitmaps&) = delete;
    TQTintedBitmaps& operator=(const TQTintedBitmaps&) = delete;

    // Owned by this object; null for a null or empty source.
    VSTGUI::CBitmap* tinted(VSTGUI::CBitmap* source, const VSTGUI::CColor& tint);
    void clear();

    // Copies made by every control of the process, for tests and diagnostics.
    static int64_t copiesMade();

private:
    struct Entry {
        VSTGUI::CBitmap* source;
        const void* image; // the source's image the copy was made from (compared, never read)
        VSTGUI::CColor tint;
        VSTGUI::CBitmap* copy;
    };
    std::vector<Entry> entries_;
};

} // namespace TQEditorHelpers
