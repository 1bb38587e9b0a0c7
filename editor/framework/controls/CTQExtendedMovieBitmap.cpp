#include "editor/framework/controls/CTQExtendedMovieBitmap.h"

#include <algorithm>

#include "editor/framework/controls/TQControlMath.h"
#include "vstgui/lib/cbitmap.h"

using namespace VSTGUI;

namespace TQEditorHelpers {
namespace {} // namespace

CTQExtendedMovieBitmap::CTQExtendedMovieBitmap(const CRect& size, IControlListener* controlListener,
                                               int32_t controlTag, int32_t frames, CBitmap* bitmap)
    : CMovieBitmap(size, controlListener, controlTag, std::max(frames, 1),
                   frameHeightOf(bitmap, frames, size.getHeight()), bitmap),
      frames_(std::max(frames, 1)) {}

CTQExtendedMovieBitmap::CTQExtendedMovieBitmap(const CTQExtendedMovieBitmap& other)
    : CMovieBitmap(other), CTQExtendedControl(other), frames_(other.frames_) {}

int32_t CTQExtendedMovieBitmap::shownFrame() const {
    return frameForValue(getValueNormalized(), frames_);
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
    clearValueLabelFlag();
    return kMouseEventNotHandled;
}

CMouseEventResult CTQExtendedMovieBitmap::onMouseCancel() {
    return kMouseEventNotHandled;
}

} // namespace TQEditorHelpers
