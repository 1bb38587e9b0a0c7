/*
 * Implements a filmstrip knob that picks its bitmap frame from its normalised value and changes
 * that value through mouse drags, the wheel and navigation keys. A drag starts in onMouseDown,
 * which records the start value, point, angle and drag length in members. onMouseMoved then feeds
 * those into either the linear or the circular path, chosen once at the start, and onMouseUp or
 * onMouseCancel ends it. The range angle set by setKnobRangeAngle is shared by the drag length,
 * the circular angle-to-value mapping and the base class's own start and range angles.
 */
#include "editor/framework/controls/CTQAnimKnob.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/framework/TQModifierKeys.h"
#include "editor/framework/controls/TQControlMath.h"
#include "editor/framework/controls/TQNavigationKeys.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cframe.h"

using namespace VSTGUI;

namespace TQEditorHelpers {
namespace {

// One full turn in radians.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// std::fmod keeps the sign of its input, so the two corrections bring the result into (-pi, pi].
// An input of 3/2 pi becomes -pi/2.
double wrapToHalfTurn(double angle) {
    angle = std::fmod(angle, kTwoPi);
    if (angle > std::numbers::pi) angle -= kTwoPi;
    if (angle <= -std::numbers::pi) angle += kTwoPi;
    return angle;
}

} // namespace

// A frame count below 1 is raised to 1, both for the base class and for frames_, so later
// divisions by the frame count are not by zero.
CTQAnimKnob::CTQAnimKnob(const CRect& size, IControlListener* controlListener, int32_t controlTag,
                         int32_t frames, CBitmap* bitmap)
    : CAnimKnob(size, controlListener, controlTag, std::max(frames, 1),
                frameHeightOf(bitmap, frames, size.getHeight()), bitmap),
      frames_(std::max(frames, 1)) {
    setKnobRangeAngle(kDefaultRangeAngle);
    setZoomFactor(kDefaultZoomFactor);
    // The wheel increment comes from the clamped frame count, so each wheel notch and arrow-key
    // step is tied to the filmstrip's frames.
    setWheelInc(frameStep(frames_));
}

// Only the settings are copied. The drag-state members fall back to their defaults, so a copy is
// never mid-drag.
CTQAnimKnob::CTQAnimKnob(const CTQAnimKnob& other)
    : CAnimKnob(other), CTQExtendedControl(other), frames_(other.frames_), dragFactor_(other.dragFactor_),
      rangeAngle_(other.rangeAngle_) {}

// Example with the default 300 degrees: the base start angle is 150 + 90 = 240 degrees and the
// range is -300, so travel runs clockwise from lower left to lower right.
void CTQAnimKnob::setKnobRangeAngle(float radians) {
    rangeAngle_ = radians;
    setStartAngle(radians / 2 + static_cast<float>(std::numbers::pi / 2));
    setRangeAngle(-radians);
}

// With an inverse bitmap the value is flipped before choosing a frame, so value 0 shows the
// strip's last frame.
int32_t CTQAnimKnob::shownFrame() const {
    const float normalised = getValueNormalized();
    return frameForValue(getInverseBitmap() ? 1.0f - normalised : normalised, frames_);
}

// Example with the defaults: 200 * 300 / 360 ≈ 166.7 points for the whole range. A fine drag
// multiplies by the zoom factor of 4, giving about 666.7 points.
double CTQAnimKnob::dragLength(bool fine) const {
    const double length = dragFactor_ * std::fabs(static_cast<double>(rangeAngle_)) / kTwoPi;
    return fine ? length * static_cast<double>(getZoomFactor()) : length;
}

// Knobs with few frames keep the plain frame step. Above kFineGrainedFrameCount the step is scaled
// by the square root of the zoom, so a zoom of 4 halves it for fine turns and doubles it
// otherwise.
float CTQAnimKnob::wheelStep(bool fine) const {
    const float increment = getWheelInc();
    if (frames_ <= kFineGrainedFrameCount) return increment;
    const float zoom = std::sqrt(getZoomFactor());
    return fine ? increment / zoom : increment * zoom;
}

// The overlay is drawn after the knob picture so it lands on top.
void CTQAnimKnob::draw(CDrawContext* context) {
    drawKnob(context);
    drawOverlay(context);
    setDirty(false);
}

// Draws nothing when there is no bitmap. Otherwise it offsets the source by the shown frame times
// the frame height. With 24-point frames, frame 3 is read from y = 72.
void CTQAnimKnob::drawKnob(CDrawContext* context) {
    CBitmap* bitmap = getDrawBackground();
    if (bitmap == nullptr) return;
    const CCoord frameHeight = frameHeightOf(bitmap, frames_, getViewSize().getHeight());
    bitmap->draw(context, getViewSize(), CPoint(0, shownFrame() * frameHeight));
}

// acceptsPoint is checked first, so points it rejects never reach the base hit test.
bool CTQAnimKnob::hitTest(const CPoint& where, const Event& event) {
    return acceptsPoint(where) && CAnimKnob::hitTest(where, event);
}

// When the shared handler takes the press, its result is returned and no drag begins.
CMouseEventResult CTQAnimKnob::onMouseDown(CPoint& where, const CButtonState& buttons) {
    CMouseEventResult result;
    if (handleCommonMouseDown(where, buttons, true, result)) return result;
    startDrag(where, buttons);
    return kMouseEventHandled;
}

// The drag mode is fixed here for the whole gesture. With no frame the knob drags linearly, and
// the linear modifier forces a linear drag in the circular modes. beginEdit is called last, after
// the drag state is ready.
void CTQAnimKnob::startDrag(const CPoint& where, const CButtonState& buttons) {
    const uint32_t pressed = static_cast<uint32_t>(buttons());
    const TQModifierMasks masks = modifierMasks();
    fineDrag_ = modifierHeld(pressed, masks.fine);
    startValue_ = getValue();
    lastValue_ = startValue_;
    startPoint_ = where;
    dragPoints_ = dragLength(fineDrag_);
    const int32_t mode = getFrame() != nullptr ? getFrame()->getKnobMode() : kLinearMode;
    linearDrag_ = mode == kLinearMode || modifierHeld(pressed, masks.linear);
    relativeCircular_ = mode == kRelativCircularMode;
    lastAngle_ = pointAngle(where);
    dragging_ = true;
    beginEdit();
}

// Right and up both turn the knob up. Pressing or releasing the fine modifier mid-drag rebases
// the start value, so the knob neither jumps nor loses its place.
float CTQAnimKnob::linearDragValue(const CPoint& where, bool fine) {
    // Moving right or up adds to delta, so a diagonal drag up and right counts both ways.
    const double delta = (where.x - startPoint_.x) + (startPoint_.y - where.y);
    // Rebasing keeps the shown value when the drag length changes. Example: delta 50 at 166.7
    // points is 0.3; at 666.7 points it is 0.075. So startValue_ gains 0.225, and start + 50 /
    // 666.7 still equals the old value.
    if (fine != fineDrag_) {
        const double newPoints = dragLength(fine);
        if (dragPoints_ > 0 && newPoints > 0)
            startValue_ += static_cast<float>(delta / dragPoints_ - delta / newPoints);
        dragPoints_ = newPoints;
        fineDrag_ = fine;
    }
    // With a zero drag length, for example a zero range angle, the value stays at the start value.
    return dragPoints_ > 0 ? clampUnit(static_cast<double>(startValue_) + delta / dragPoints_) : startValue_;
}

// Angle of a point about the knob's centre, counter-clockwise from the right, 0 to 2 pi.
double CTQAnimKnob::pointAngle(const CPoint& where) const {
    // Screen y grows downward, so the y difference is taken as centre minus point to make angles
    // counter-clockwise. atan2's negative half is then shifted up by 2 pi.
    const CPoint centre = getViewSize().getCenter();
    const double angle = std::atan2(centre.y - where.y, where.x - centre.x);
    return angle < 0 ? angle + kTwoPi : angle;
}

// The value an angle shows; inside the gap, the nearer end.
double CTQAnimKnob::valueForAngle(double angle) const {
    // A zero range has no travel, so every angle maps to 0.
    const double range = std::fabs(rangeAngle_);
    if (range <= 0) return 0;
    const double start = range / 2 + std::numbers::pi / 2; // where the value 0 sits
    double travelled = std::fmod(start - angle, kTwoPi);
    if (travelled < 0) travelled += kTwoPi;
    if (travelled <= range) return travelled / range;
    // Inside the gap, the nearer end wins. With 300 degrees the start is 240 degrees. An angle of
    // 280 degrees has travelled 320 degrees, which is 20 past the end and 40 short of the start,
    // so it gives 1.0. The exact bottom, 270 degrees, is a tie and gives 0.0.
    return travelled - range < kTwoPi - travelled ? 1.0 : 0.0;
}

// Relative mode adds the turn since the last move, so clockwise motion raises the value. Absolute
// mode maps the pointer angle straight to a value. Both modes record the angle and value for the
// next move.
float CTQAnimKnob::circularDragValue(const CPoint& where) {
    const double angle = pointAngle(where);
    const double range = std::fabs(rangeAngle_);
    float dragged;
    if (relativeCircular_) {
        dragged =
            range > 0
                ? clampUnit(static_cast<double>(lastValue_) + wrapToHalfTurn(lastAngle_ - angle) / range)
                : lastValue_;
    } else {
        dragged = static_cast<float>(valueForAngle(angle));
        // Crossing the gap would wrap from one end to the other: stay at the end instead.
        if (static_cast<double>(std::fabs(dragged - lastValue_)) * range > std::numbers::pi)
            dragged = lastValue_ > 0.5f ? 1.0f : 0.0f;
    }
    // The angle and value are stored even when clamped, so the next relative step starts from what
    // is shown.
    lastAngle_ = angle;
    lastValue_ = dragged;
    return dragged;
}

// Moves outside a drag are not handled. The value is set, reported and redrawn only when it
// actually changes.
CMouseEventResult CTQAnimKnob::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!dragging_) return kMouseEventNotHandled;
    const bool fine = modifierHeld(static_cast<uint32_t>(buttons()), modifierMasks().fine);
    const float dragged = linearDrag_ ? linearDragValue(where, fine) : circularDragValue(where);
    if (dragged != getValue()) {
        setValue(dragged);
        valueChanged();
        invalid();
    }
    return kMouseEventHandled;
}

// The event counts as handled only when finishGesture reports that a gesture was open.
CMouseEventResult CTQAnimKnob::onMouseUp(CPoint&, const CButtonState&) {
    return finishGesture() ? kMouseEventHandled : kMouseEventNotHandled;
}

// Ends any open gesture but always reports the event as not handled.
CMouseEventResult CTQAnimKnob::onMouseCancel() {
    finishGesture();
    return kMouseEventNotHandled;
}

// Does nothing when the wheel is disallowed, the pointer is not accepted or there is no vertical
// movement. Otherwise the step is scaled by deltaY, so a two-notch scroll moves twice as far.
void CTQAnimKnob::onMouseWheelEvent(MouseWheelEvent& event) {
    if (!wheelAllowed() || !acceptsPoint(event.mousePosition) || event.deltaY == 0) return;
    const bool fine = modifierHeld(modifierButtons(event.modifiers), modifierMasks().fine);
    applyStep(wheelStep(fine) * static_cast<float>(event.deltaY));
    event.consumed = true;
}

// Keys that navigationKeySteps does not map are left unconsumed for other handlers.
void CTQAnimKnob::onKeyboardEvent(KeyboardEvent& event) {
    float steps = 0;
    if (!navigationKeySteps(event, frames_, steps)) return;
    applyStep(steps * getWheelInc());
    event.consumed = true;
}

} // namespace TQEditorHelpers
