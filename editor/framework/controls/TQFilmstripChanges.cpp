/*
 * Finds the part of each filmstrip frame that differs from the strip's usual look, and caches the
 * result per bitmap behind one mutex. A change of frame then redraws only the union of two frames'
 * areas, clipped to the view. The cache is read from the bitmap's platform image. It is measured
 * again only when that image or the frame count changes, and a failed measurement is cached as
 * null like any other result.
 */
#include "editor/framework/controls/TQFilmstripChanges.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/platform/iplatformbitmap.h"

using namespace VSTGUI;

namespace TQEditorHelpers {
namespace {

struct StripEntry {
    SharedPointer<CBitmap> bitmap;          // kept, so that the key is never another bitmap's
    const IPlatformBitmap* image = nullptr; // the image read (compared only: the cache may change it)
    int32_t frames = 0;
    std::shared_ptr<const std::vector<CRect>> areas;
};

std::mutex& stripMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<const CBitmap*, StripEntry>& stripCache() {
    // Allocated on the heap and never destroyed, so it is still there whenever it is called.
    static auto* cache = new std::map<const CBitmap*, StripEntry>;
    return *cache;
}

// Reads one 4-byte pixel at its byte offset. Memcpy allows unaligned rows. Values are only
// compared for equality, so channel order does not matter.
uint32_t pixelAt(const uint8_t* base, uint32_t bytesPerRow, uint32_t x, uint32_t y) {
    uint32_t value;
    std::memcpy(&value, base + static_cast<size_t>(y) * bytesPerRow + 4 * static_cast<size_t>(x), 4);
    return value;
}

std::shared_ptr<const std::vector<CRect>> measure(IPlatformBitmap& image, int32_t frames) {
    const CPoint size = image.getSize();
    const double scale = image.getScaleFactor() > 0 ? image.getScaleFactor() : 1.0;
    const auto width = static_cast<uint32_t>(size.x);
    const auto height = static_cast<uint32_t>(size.y);
    // Frames must evenly divide the rows, or a frame's rows would straddle two frames.
    if (frames < 1 || width == 0 || height == 0 || height % static_cast<uint32_t>(frames) != 0)
        return nullptr;
    const uint32_t frameRows = height / static_cast<uint32_t>(frames);
    SharedPointer<IPlatformBitmapPixelAccess> pixels = image.lockPixels(true);
    // The row stride must hold at least width × 4 bytes, or pixelAt would read past a row.
    if (pixels == nullptr || pixels->getAddress() == nullptr || pixels->getBytesPerRow() < 4 * width)
        return nullptr;
    const uint8_t* base = pixels->getAddress();
    const uint32_t stride = pixels->getBytesPerRow();

    // What most frames show: the value two of the first, middle and last frame agree on; where
    // all three differ, every frame counts as changed.
    const uint32_t probes[3] = {0, static_cast<uint32_t>(frames / 2), static_cast<uint32_t>(frames - 1)};
    std::vector<uint32_t> common(static_cast<size_t>(width) * frameRows);
    std::vector<uint8_t> unsettled(common.size(), 0);
    for (uint32_t y = 0; y < frameRows; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t v[3];
            for (int k = 0; k < 3; ++k)
                v[k] = pixelAt(base, stride, x, probes[k] * frameRows + y);
            const size_t at = static_cast<size_t>(y) * width + x;
            // The first probe wins when it agrees with another probe. Otherwise the second probe
            // is taken, which matches the third if any pair agrees. With 2 frames the probes are
            // 0, 1 and 1, so frame 1 is the usual look. With 1 frame all three are frame 0 and
            // nothing differs.
            common[at] = v[0] == v[1] || v[0] == v[2] ? v[0] : v[1];
            unsettled[at] = v[0] != v[1] && v[0] != v[2] && v[1] != v[2];
        }

    auto areas = std::make_shared<std::vector<CRect>>(static_cast<size_t>(frames));
    for (int32_t f = 0; f < frames; ++f) {
        uint32_t left = width, top = frameRows, right = 0, bottom = 0;
        for (uint32_t y = 0; y < frameRows; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const size_t at = static_cast<size_t>(y) * width + x;
                // Pixels with no majority are counted in every frame's box.
                if (!unsettled[at] &&
                    pixelAt(base, stride, x, static_cast<uint32_t>(f) * frameRows + y) == common[at])
                    continue;
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        // right starts at 0 and becomes at least x + 1 once any pixel differs, so 0 here means
        // nothing differed.
        if (right == 0) continue; // looks like most frames: an empty area
        // In points, rounded out and a point wider for the filtering of scaled drawing.
        (*areas)[static_cast<size_t>(f)] = CRect(std::floor(left / scale) - 1, std::floor(top / scale) - 1,
                                                 std::ceil(right / scale) + 1, std::ceil(bottom / scale) + 1);
    }
    return areas;
}

} // namespace

std::shared_ptr<const std::vector<CRect>> filmstripChanges(CBitmap* bitmap, int32_t frames) {
    if (bitmap == nullptr) return nullptr;
    PlatformBitmapPtr image = bitmap->getPlatformBitmap();
    if (image == nullptr) return nullptr;
    // The lock covers the lookup, the measuring and the update together, so two callers never
    // measure into the same entry at once.
    std::lock_guard<std::mutex> lock(stripMutex());
    // A bitmap seen for the first time gets a default entry, whose null image forces a
    // measurement.
    StripEntry& entry = stripCache()[bitmap];
    if (entry.image != image.get() || entry.frames != frames) {
        // Holding the bitmap keeps it alive, so its address cannot later key a different bitmap.
        entry.bitmap = bitmap;
        entry.image = image.get();
        entry.frames = frames;
        entry.areas = measure(*image, frames);
    }
    return entry.areas;
}

CRect frameChangeArea(const std::vector<CRect>* areas, int32_t from, int32_t to, const CRect& view) {
    // Missing areas or a frame outside the table fall back to redrawing the whole view.
    if (areas == nullptr || from < 0 || to < 0 || static_cast<size_t>(from) >= areas->size() ||
        static_cast<size_t>(to) >= areas->size())
        return view;
    const CRect& a = (*areas)[static_cast<size_t>(from)];
    const CRect& b = (*areas)[static_cast<size_t>(to)];
    CRect area = a.isEmpty() ? b : b.isEmpty() ? a : CRect(a).unite(b);
    // Both frames look like the usual frame, so nothing needs redrawing.
    if (area.isEmpty()) return {};
    // Moves the frame-relative area into the view's coordinates and clips it. For example, (4, 4,
    // 17, 17) in a view at (100, 50) becomes (104, 54, 117, 67).
    area.offset(view.left, view.top);
    area.bound(view);
    return area;
}

} // namespace TQEditorHelpers
