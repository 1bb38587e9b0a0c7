#pragma once

#include <cstdint>
#include <vector>

#include "vstgui/lib/cframe.h"

namespace TQEditorHelpers {

// The editor's frame. It keeps account of what is invalidated, in pixels of the frame at its
// zoom: the area a window would redraw and send, and the rectangles a headless drawing of the
// changes needs. Main thread only.
class TQEditorFrame : public VSTGUI::CFrame {
public:
    TQEditorFrame(const VSTGUI::CRect& size, VSTGUI::VSTGUIEditorInterface* editor);

    void invalidRect(const VSTGUI::CRect& rect) override;

    // Pixels invalidated (overlaps counted once per request) and requests, since the last reset.
    double invalidatedArea() const { return invalidatedArea_; }
    int64_t invalidations() const { return invalidations_; }
    void resetInvalidationCount();
    // The invalidated rectangles not yet taken, in frame pixels, clipped to the frame.
    std::vector<VSTGUI::CRect> takeDirtyRects();

private:
    double invalidatedArea_ = 0;
    int64_t invalidations_ = 0;
    std::vector<VSTGUI::CRect> dirty_;
};

} // namespace TQEditorHelpers
