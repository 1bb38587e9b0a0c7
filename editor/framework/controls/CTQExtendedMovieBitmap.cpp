/*
 * Shows one filmstrip frame picked from the normalised value, then the shared overlay, and handles
 * clicks only through the common handler. The frame count is raised to at least one both in the
 * base and in frames_, and frameHeightOf gives each frame's height. invalidFrameChange builds the
 * per-frame change list from the background on first use and invalidates only the area that list
 * gives for the two frames.
 */
#include "editor/framework/controls/CTQExtendedMovieBitmap.h"

#include <algorithm>

#include "editor/framework/controls/TQControlMath.h"
#include "editor/framework/controls/TQFilmstripChanges.h"
#include "vstgui/lib/cbitmap.h"

using namespace VSTGUI;

namespace TQEditorHelpers {

CTQExtendedMovieBitmap::CTQExtendedMovieBitmap(const CRect& size, IControlListener* controlListener,
                                               int32_t controlTag, int32_t frames, CBitmap* bitmap)
    : CMovieBitmap(size, controlListener, controlTag, std::max(frames, 1),
                   frameHeightOf(bitmap, frames, size.getHeight()), bitmap),
      frames_(std::max(frames, 1)) {}

CTQExtendedMovieBitmap::CTQExtendedMovieBitmap(const CTQExtendedMovieBitmap& other)
    : CMovieBitmap(other), CTQExtendedControl(other), frames_(other.frames_), changes_(other.changes_) {}

int32_t CTQExtendedMovieBitmap::shownFrame() const {
    return frameForValue(getValueNormalized(), frames_);
}

void CTQExtendedMovieBitmap::invalidFrameChange(int32_t from, int32_t to) {
    // Built on the first call; a copy made after that shares the same list through the shared
    // pointer.
    if (changes_ == nullptr) changes_ = filmstripChanges(getBackground(), frames_);
    // Clears the whole-view dirty flag so that only the area computed below gets redrawn.
    setDirty(false);
    const CRect area = frameChangeArea(changes_.get(), from, to, getViewSize());
    if (!area.isEmpty()) invalidRect(area);
}

void CTQExtendedMovieBitmap::draw(CDrawContext* context) {
    if (CBitmap* bitmap = getDrawBackground())
        bitmap->draw(context, getViewSize(), CPoint(0, shownFrame() * frameHeightOf(bitmap, frames_, 0)));
    drawOverlay(context);
    setDirty(false);
}

// The host may still take the click (its context menu); a parameter lamp offers "Lock".
CMouseEventResult CTQExtendedMovieBitmap::onMouseDown(CPoint& where, const CButtonState& buttons) {
    CMouseEventResult result;
    if (handleCommonMouseDown(where, buttons, false, result)) return result;
    // A click the common handler did not take clears the value-label flag and stays unhandled.
    clearValueLabelFlag();
    return kMouseEventNotHandled;
}

CMouseEventResult CTQExtendedMovieBitmap::onMouseCancel() {
    return kMouseEventNotHandled;
}

} // namespace TQEditorHelpers
