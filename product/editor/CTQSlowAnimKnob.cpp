#include "product/editor/CTQSlowAnimKnob.h"

using namespace VSTGUI;

CTQSlowAnimKnob::CTQSlowAnimKnob(const CRect& size, IControlListener* listener, int32_t tag, int32_t frames,
                                 CBitmap* bitmap)
    : CTQAnimKnob(size, listener, tag, frames, bitmap) {
    setDragFactor(kSlowDragFactor);
}

float CTQSlowAnimKnob::wheelStep(bool fine) const {
    return getWheelInc() * (fine ? kFineWheelShare : kWheelShare);
}
