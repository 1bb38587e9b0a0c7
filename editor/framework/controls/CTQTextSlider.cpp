/*
 * Shows the parameter's text and turns vertical drags, wheel turns and navigation keys into value
 * changes. A drag records the start value and point on mouse-down and recomputes from them on each
 * move rather than accumulating; finishGesture ends it on up or cancel. Drag and wheel speeds both
 * scale with the square root of zoom_: coarse multiplies by it, fine divides by it. The text is
 * refreshed from the effect on every draw.
 */
#include "editor/framework/controls/CTQTextSlider.h"

#include <cmath>
#include <string>

#include "editor/framework/TQModifierKeys.h"
#include "editor/framework/controls/TQControlMath.h"
#include "editor/framework/controls/TQNavigationKeys.h"

using namespace VSTGUI;

namespace TQEditorHelpers {
namespace {
// Value change per point of travel at zoom 1.
constexpr double kPointRate = 0.0025;
// The wheel's step when no wheel increment is set.
constexpr float kDefaultStep = 0.005f;
} // namespace

CTQTextSlider::CTQTextSlider(const CRect& size, IControlListener* controlListener, int32_t controlTag)
    : CTextLabel(size) {
    setListener(controlListener);
    setTag(controlTag);
    // A zero increment makes stepBase use kDefaultStep until a wheel increment is set.
    setWheelInc(0.0f);
}

CTQTextSlider::CTQTextSlider(const CTQTextSlider& other)
    : CTextLabel(other), CTQExtendedControl(other), zoom_(other.zoom_) {}

double CTQTextSlider::dragRate(bool fine) const {
    // At the default zoom of 4 the root is 2, giving 0.005 per point coarse and 0.00125 fine; the
    // full range takes 200 points coarse.
    const double zoom = std::sqrt(zoom_);
    return fine ? kPointRate / zoom : kPointRate * zoom;
}

float CTQTextSlider::stepBase() const {
    return getWheelInc() != 0.0f ? getWheelInc() : kDefaultStep;
}

float CTQTextSlider::wheelStep(bool fine) const {
    const float zoom = std::sqrt(zoom_);
    return fine ? stepBase() / zoom : stepBase() * zoom;
}

void CTQTextSlider::updateText() {
    const std::string shown = displayTextForValue(getValue());
    // Sets the label only when the text differs; empty text keeps the old label.
    if (!shown.empty() && getText() != shown.c_str()) CTextLabel::setText(shown.c_str());
}

void CTQTextSlider::draw(CDrawContext* context) {
    updateText();
    CTextLabel::draw(context);
    drawOverlay(context);
    setDirty(false);
}

bool CTQTextSlider::hitTest(const CPoint& where, const Event& event) {
    return acceptsPoint(where) && CTextLabel::hitTest(where, event);
}

CMouseEventResult CTQTextSlider::onMouseDown(CPoint& where, const CButtonState& buttons) {
    CMouseEventResult result;
    if (handleCommonMouseDown(where, buttons, true, result)) return result;
    startValue_ = getValue();
    startPoint_ = where;
    dragging_ = true;
    beginEdit();
    return kMouseEventHandled;
}

// Only the vertical travel counts: up raises the value.
CMouseEventResult CTQTextSlider::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!dragging_) return kMouseEventNotHandled;
    const bool fine = modifierHeld(static_cast<uint32_t>(buttons()), modifierMasks().fine);
    const float dragged =
        clampUnit(static_cast<double>(startValue_) - (where.y - startPoint_.y) * dragRate(fine));
    // Listeners are notified only when the clamped value actually moves, so nothing is sent while
    // it is pinned at 0 or 1.
    if (dragged != getValue()) {
        setValue(dragged);
        valueChanged();
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CTQTextSlider::onMouseUp(CPoint&, const CButtonState&) {
    return finishGesture() ? kMouseEventHandled : kMouseEventNotHandled;
}

CMouseEventResult CTQTextSlider::onMouseCancel() {
    finishGesture();
    return kMouseEventNotHandled;
}

void CTQTextSlider::onMouseWheelEvent(MouseWheelEvent& event) {
    if (!wheelAllowed() || !acceptsPoint(event.mousePosition) || event.deltaY == 0) return;
    const bool fine = modifierHeld(modifierButtons(event.modifiers), modifierMasks().fine);
    // One wheel notch, fine, with the default step and zoom gives 0.005/2 = 0.0025.
    applyStep(wheelStep(fine) * static_cast<float>(event.deltaY));
    event.consumed = true;
}

void CTQTextSlider::onKeyboardEvent(KeyboardEvent& event) {
    float steps = 0;
    // Keys that navigationKeySteps does not recognise leave the event unconsumed.
    if (!navigationKeySteps(event, 0, steps)) return;
    applyStep(steps * stepBase());
    event.consumed = true;
}

} // namespace TQEditorHelpers
