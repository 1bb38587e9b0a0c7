/*
 * Sets the slow drag factor on construction and makes each wheel step 0.4 of the base increment,
 * or 0.1 when fine.
 */
#include "product/editor/CTQSlowAnimKnob.h"

using namespace VSTGUI;

CTQSlowAnimKnob::CTQSlowAnimKnob(const CRect& size, IControlListener* controlListener, int32_t controlTag,
                                 int32_t frames, CBitmap* bitmap)
    : CTQAnimKnob(size, controlListener, controlTag, frames, bitmap) {
    setDragFactor(kSlowDragFactor);
}

float CTQSlowAnimKnob::wheelStep(bool fine) const {
    return getWheelInc() * (fine ? kFineWheelShare : kWheelShare);
}
