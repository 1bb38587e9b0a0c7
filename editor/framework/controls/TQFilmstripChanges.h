#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vstgui/lib/crect.h"

namespace VSTGUI {
class CBitmap;
}

namespace TQEditorHelpers {

// Where each frame of a filmstrip differs from what most of its frames show (the moving part: a
// needle with its shadow, a lamp's glow), in points within the frame, widened by a point for the
// filtering of scaled drawing. Between two frames only the union of their areas changes, so that
// is all a change of frame needs to redraw. Read once per image for the process (main thread;
// again when the bitmap's first image changes).
// Null when the image's pixels cannot be read or do not divide into the frames.
std::shared_ptr<const std::vector<VSTGUI::CRect>> filmstripChanges(VSTGUI::CBitmap* bitmap, int32_t frames);

// The part of a frame's view to redraw when it turns from one frame to another: empty when the
// two look the same; the whole view without areas.
VSTGUI::CRect frameChangeArea(const std::vector<VSTGUI::CRect>* areas, int32_t from, int32_t to,
                              const VSTGUI::CRect& view);

} // namespace TQEditorHelpers
