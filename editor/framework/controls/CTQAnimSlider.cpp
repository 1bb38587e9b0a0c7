/*
 * The slider shows one frame of a vertical filmstrip, picked from the normalized value, and turns
 * drags along one axis, wheel steps and navigation keys into value edits. A mouse-down first goes
 * through the mix-in's shared rules. Only a plain left click starts a drag: onMouseDown works out
 * the travel, offset and anchor that moveTo reads on every move, and finishGesture closes the edit
 * on mouse up or cancel. Wheel and key input go through applyStep, which makes each step one
 * complete edit.
 */
#include "editor/framework/controls/CTQAnimSlider.h"

#include <algorithm>
#include <cmath>

#include "editor/framework/TQModifierKeys.h"
#include "editor/framework/controls/TQControlMath.h"
#include "editor/framework/controls/TQNavigationKeys.h"
#include "vstgui/lib/cbitmap.h"

using namespace VSTGUI;

namespace TQEditorHelpers {
namespace {

// The factor moveTo applies to the mouse's distance from the anchor while the fine modifier is
// held: anchor 100 and mouse 140 give position 110.
constexpr double kFineShare = 0.25;

} // namespace

// The frame count is raised to at least 1 before anything uses it, so the frame arithmetic never
// divides by zero. The wheel increment also serves as the unit step for keys.
CTQAnimSlider::CTQAnimSlider(const CRect& size, IControlListener* controlListener, int32_t controlTag,
                             int32_t frames, CBitmap* bitmap)
    : CVerticalSwitch(size, controlListener, controlTag, std::max(frames, 1),
                      frameHeightOf(bitmap, frames, size.getHeight()), std::max(frames, 1), bitmap),
      frames_(std::max(frames, 1)) {
    setWheelInc(frameStep(frames_));
}

// The drag geometry (travel, offset, anchor) is not copied and starts at zero. The mix-in's copy
// does not carry dragging_, so a copy is never mid-drag.
CTQAnimSlider::CTQAnimSlider(const CTQAnimSlider& other)
    : CVerticalSwitch(other), CTQExtendedControl(other), frames_(other.frames_), direction_(other.direction_),
      travelFraction_(other.travelFraction_), wheelZoom_(other.wheelZoom_) {}

CCoord CTQAnimSlider::frameHeight() const {
    return frameHeightOf(getBackground(), frames_, getViewSize().getHeight());
}

int32_t CTQAnimSlider::shownFrame() const {
    return frameForValue(getValueNormalized(), frames_);
}

// The frame is drawn by offsetting the source by frame index times frame height. The mix-in's
// overlay is drawn on top, and then the dirty flag is cleared.
void CTQAnimSlider::draw(CDrawContext* context) {
    if (CBitmap* bitmap = getDrawBackground())
        bitmap->draw(context, getViewSize(), CPoint(0, shownFrame() * frameHeightOf(bitmap, frames_, 0)));
    drawOverlay(context);
    setDirty(false);
}

// A point outside the restricted hit area is refused before the base test runs.
bool CTQAnimSlider::hitTest(const CPoint& where, const Event& event) {
    return acceptsPoint(where) && CVerticalSwitch::hitTest(where, event);
}

CMouseEventResult CTQAnimSlider::onMouseDown(CPoint& where, const CButtonState& buttons) {
    CMouseEventResult result;
    if (handleCommonMouseDown(where, buttons, true, result)) return result;
    const CRect size = getViewSize();
    const bool vertical = direction_ != kHorizontal;
    // A vertical drag spans one frame's height, not the whole view's height.
    const double extent = vertical ? frameHeight() : std::floor(size.getWidth());
    travel_ = static_cast<double>(travelFraction_) * extent;
    // For example, an extent of 100 with a travel fraction of 0.8 gives a travel of 80, centred by
    // an offset of 10.
    offset_ = (extent - travel_) / 2;
    const double current = getValue();
    // The anchor is where the current value sits on screen, at the pixel centre. Vertically it is
    // inverted so that 1 is at the top: top 0, offset 10, travel 80 and value 0.25 give 70.5.
    anchor_ = vertical ? size.top + 0.5 + offset_ + (1 - current) * travel_
                       : size.left + 0.5 + offset_ + current * travel_;
    dragging_ = true;
    beginEdit();
    // Moving at once makes a plain click jump to the clicked point.
    moveTo(where, modifierHeld(static_cast<uint32_t>(buttons()), modifierMasks().fine));
    return kMouseEventHandled;
}

// Without the fine modifier the position is where the mouse is, and the anchor follows it; with
// it, the distance from the anchor counts a quarter.
void CTQAnimSlider::moveTo(const CPoint& where, bool fine) {
    // This guards the division below. It applies when the travel fraction or extent is zero, and
    // before any mouse-down has set travel_.
    if (travel_ <= 0) return;
    const CRect size = getViewSize();
    const bool vertical = direction_ != kHorizontal;
    const double mouse = vertical ? where.y : where.x;
    const double position = fine ? (mouse - anchor_) * kFineShare + anchor_ : mouse;
    // Without the fine modifier the anchor tracks the mouse, so a later fine move is measured from
    // here.
    if (!fine) anchor_ = mouse;
    const double fraction = (position - (vertical ? size.top : size.left) - offset_) / travel_;
    // For example, top 0, offset 10, travel 80 and position 30 give a fraction of 0.25, which is
    // value 0.75 when vertical.
    const float moved = clampUnit(vertical ? 1 - fraction : fraction);
    // An unchanged value sends no notification and asks for no redraw.
    if (moved == getValue()) return;
    setValue(moved);
    valueChanged();
    invalid();
}

CMouseEventResult CTQAnimSlider::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!dragging_) return kMouseEventNotHandled;
    moveTo(where, modifierHeld(static_cast<uint32_t>(buttons()), modifierMasks().fine));
    return kMouseEventHandled;
}

// Reports handled only when a drag was actually ended.
CMouseEventResult CTQAnimSlider::onMouseUp(CPoint&, const CButtonState&) {
    return finishGesture() ? kMouseEventHandled : kMouseEventNotHandled;
}

// A cancel still closes a drag in progress, but it always reports not handled.
CMouseEventResult CTQAnimSlider::onMouseCancel() {
    finishGesture();
    return kMouseEventNotHandled;
}

void CTQAnimSlider::onMouseWheelEvent(MouseWheelEvent& event) {
    if (!wheelAllowed() || !acceptsPoint(event.mousePosition) || event.deltaY == 0) return;
    float step = getWheelInc();
    // With many frames the step is scaled by the square root of wheelZoom_. The default of 4 gives
    // 2, so plain steps double and fine steps halve.
    if (frames_ > kFineGrainedFrameCount) {
        const bool fine = modifierHeld(modifierButtons(event.modifiers), modifierMasks().fine);
        const float zoom = std::sqrt(wheelZoom_);
        step = fine ? step / zoom : step * zoom;
    }
    // The sign of deltaY sets the direction, and its size multiplies the step.
    applyStep(step * static_cast<float>(event.deltaY));
    event.consumed = true;
}

void CTQAnimSlider::onKeyboardEvent(KeyboardEvent& event) {
    float steps = 0;
    // Keys that navigationKeySteps does not map are left unconsumed, so they can go elsewhere.
    if (!navigationKeySteps(event, frames_, steps)) return;
    applyStep(steps * getWheelInc());
    event.consumed = true;
}

} // namespace TQEditorHelpers
