/*
 * Wraps the frame's invalidation to keep its own record in frame pixels as well as passing each
 * request on. Each rectangle goes through the frame's transform, is snapped to whole pixels and
 * clipped to the frame. It adds to the counted area and request total, then either joins a pending
 * rectangle or is queued. takeDirtyRects hands over the queue and empties it, for headless
 * drawing. resetInvalidationCount clears only the counters, not the queue.
 */
#include "editor/framework/TQEditorFrame.h"

using namespace VSTGUI;

namespace TQEditorHelpers {
namespace {
// Beyond this many rectangles the pending ones merge into their bounds: a window would do so too.
constexpr size_t kMaxDirtyRects = 64;
} // namespace

TQEditorFrame::TQEditorFrame(const CRect& size, VSTGUIEditorInterface* editor) : CFrame(size, editor) {}

void TQEditorFrame::invalidRect(const CRect& rect) {
    if (isVisible()) {
        CRect pixels(rect);
        getTransform().transform(pixels);
        pixels.makeIntegral();
        pixels.bound(getViewSize());
        if (!pixels.isEmpty()) {
            // Area is counted before merging, so overlapping requests each add their full area.
            invalidatedArea_ += pixels.getWidth() * pixels.getHeight();
            ++invalidations_;
            bool merged = false;
            // A new rectangle joins only the first pending one it overlaps or equals. Pending
            // rectangles are not merged with each other afterwards.
            for (CRect& pending : dirty_)
                if (pending.rectOverlap(pixels) || pending == pixels) {
                    pending.unite(pixels);
                    merged = true;
                    break;
                }
            if (!merged) dirty_.push_back(pixels);
            // A 65th separate rectangle collapses the queue into one rectangle that bounds all of
            // them.
            if (dirty_.size() > kMaxDirtyRects) {
                CRect all = dirty_.front();
                for (const CRect& r : dirty_)
                    all.unite(r);
                dirty_.assign(1, all);
            }
        }
    }
    // The base call runs even when the frame is hidden, and then nothing is recorded.
    CFrame::invalidRect(rect);
}

void TQEditorFrame::resetInvalidationCount() {
    invalidatedArea_ = 0;
    invalidations_ = 0;
}

std::vector<CRect> TQEditorFrame::takeDirtyRects() {
    std::vector<CRect> taken;
    // Swapping hands over the rectangles and leaves dirty_ empty for the next round.
    taken.swap(dirty_);
    return taken;
}

} // namespace TQEditorHelpers
