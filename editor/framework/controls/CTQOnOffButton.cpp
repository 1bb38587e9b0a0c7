/*
 * Keeps a discrete state index in step with the control value and uses it to pick the drawn frame
 * and the next state on a click. setValue stores the value through the base, then derives state_
 * from it, so state_ is only as fresh as the last setValue. Two-frame buttons ignore state_ and
 * read the value directly, toggling around 0.5.
 */
#include "editor/framework/controls/CTQOnOffButton.h"

#include <algorithm>
#include <cmath>

#include "editor/framework/controls/TQControlMath.h"
#include "vstgui/lib/cbitmap.h"

using namespace VSTGUI;

namespace TQEditorHelpers {
namespace {
// Values written as index / (n - 1) read back as that index despite float rounding.
constexpr double kIndexTolerance = 1e-4;
} // namespace

CTQOnOffButton::CTQOnOffButton(const CRect& size, IControlListener* controlListener, int32_t controlTag,
                               CBitmap* bitmap, int32_t frames)
    : COnOffButton(size, controlListener, controlTag, bitmap), frames_(std::max(frames, 2)) {}

CTQOnOffButton::CTQOnOffButton(const CTQOnOffButton& other)
    : COnOffButton(other), CTQExtendedControl(other), frames_(other.frames_), state_(other.state_) {}

void CTQOnOffButton::setValue(float newValue) {
    COnOffButton::setValue(newValue);
    // The tolerance lifts values just under a step. With 5 frames, 0.74999 gives 2.99996 + 0.0001,
    // which floors to 3.
    const double position = (frames_ - 1) * static_cast<double>(clampUnit(getValue()));
    state_ = std::clamp(static_cast<int32_t>(std::floor(position + kIndexTolerance)), 0, frames_ - 1);
}

void CTQOnOffButton::draw(CDrawContext* context) {
    if (CBitmap* bitmap = getDrawBackground()) {
        // Frames are stacked vertically in equal heights.
        const CCoord frameHeight = bitmap->getHeight() / frames_;
        // A two-frame button splits at 0.5; this matches the toggle in onMouseDown.
        const int32_t frame = frames_ == 2 ? (getValue() >= 0.5f ? 1 : 0) : state_;
        bitmap->draw(context, getViewSize(), CPoint(0, frame * frameHeight));
    }
    drawOverlay(context);
    setDirty(false);
}

bool CTQOnOffButton::hitTest(const CPoint& where, const Event& event) {
    return acceptsPoint(where) && COnOffButton::hitTest(where, event);
}

// A click is the whole gesture: two frames toggle, more frames step on and wrap to the first.
CMouseEventResult CTQOnOffButton::onMouseDown(CPoint& where, const CButtonState& buttons) {
    CMouseEventResult result;
    if (handleCommonMouseDown(where, buttons, false, result)) return result;
    if (frames_ == 2) {
        applyEdit(getValue() < 0.5f ? 1.0f : 0.0f);
    } else {
        // Steps on and wraps to the start; with 4 frames, state 3 goes to 0. The values written
        // are 0, 1/3, 2/3 and 1.
        const int32_t next = state_ + 1 < frames_ ? state_ + 1 : 0;
        applyEdit(static_cast<float>(next) / static_cast<float>(frames_ - 1));
    }
    // One click is the whole gesture, so no drag follows.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult CTQOnOffButton::onMouseMoved(CPoint&, const CButtonState&) {
    return kMouseEventNotHandled;
}

CMouseEventResult CTQOnOffButton::onMouseUp(CPoint&, const CButtonState&) {
    return kMouseEventNotHandled;
}

CMouseEventResult CTQOnOffButton::onMouseCancel() {
    return kMouseEventNotHandled;
}

// Buttons take no keys: the navigation keys step knobs and switches only.
void CTQOnOffButton::onKeyboardEvent(KeyboardEvent&) {}

} // namespace TQEditorHelpers
