// The mouse model every extended control shares: host first, reset toggle, context menu, edits.
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/TQModifierKeys.h"
#include "editor/framework/controls/CTQExtendedControl.h"
#include "editor/framework/controls/TQControlMath.h"
#include "framework/effect/TQEffectInterface.h"
#include "vstgui/lib/controls/ccontrol.h"

using namespace VSTGUI;

namespace TQEditorHelpers {

// Without a control it reports the click as dealt with and not handled.
bool CTQExtendedControl::handleCommonMouseDown(CPoint& where, const CButtonState& buttons, bool offersReset,
                                               CMouseEventResult& result) {
    CControl* self = control();
    result = kMouseEventNotHandled;
    if (self == nullptr) return true;

    // VSTGUI's container already offered clicks with modifiers to the listener; offering them
    // again would give the host the same click twice.
    if (buttons.getModifierState() == 0) {
        // A nonzero answer means the host took the click, and no moves or ups follow.
        if (IControlListener* listener = self->getListener();
            listener != nullptr && listener->controlModifierClicked(self, buttons) != 0) {
            result = kMouseDownEventHandledButDontNeedMovedOrUpEvents;
            return true;
        }
    }
    ensureReady();

    if (buttons.isLeftButton()) {
        // Only classes that pass offersReset toggle on a left click with the reset modifier.
        if (offersReset && modifierHeld(static_cast<uint32_t>(buttons()), modifierMasks().reset)) {
            resetToggle();
            result = kMouseDownEventHandledButDontNeedMovedOrUpEvents;
            return true;
        }
        setValueLabelFlag();
        return false;
    }

    // Another button pressed during a drag ends the drag and swallows the click.
    if (finishGesture()) {
        result = kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        return true;
    }
    // A right click opens the menu at frame coordinates. Other buttons fall through as not
    // handled.
    if ((buttons.getButtonState() & kRButton) != 0 && contextMenuEnabled_) {
        showContextMenu(toFramePoint(where));
        result = kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return true;
}

float CTQExtendedControl::defaultControlValue() {
    CControl* self = control();
    TQEffectInterface* fx = effect();
    if (fx == nullptr || !isParameterControl()) return self->getDefaultValue();
    const int32_t tag = self->getTag();
    const float value = fx->getParameterDefault(tagIndex(tag));
    // Inverted tags flip the default: a parameter default of 0.2 gives a control value of 0.8.
    return tagHas(tag, kTagInverted) ? 1.0f - value : value;
}

// Toggles between the default and the value the control had before the last reset-click.
void CTQExtendedControl::resetToggle() {
    CControl* self = control();
    const float defaultValue = defaultControlValue();
    const float current = self->getValue();
    if (current != defaultValue) {
        previousValue_ = current;
        applyEdit(defaultValue);
    } else if (previousValue_ >= 0.0f && previousValue_ <= 1.0f) {
        applyEdit(previousValue_);
    }
}

bool CTQExtendedControl::finishGesture() {
    if (!dragging_) return false;
    dragging_ = false;
    if (VSTGUI::CControl* own = control()) {
        own->endEdit();
        own->invalid();
    }
    clearValueLabelFlag();
    return true;
}

// Wraps the change in begin and end, so the host sees it as one gesture.
void CTQExtendedControl::applyEdit(float value) {
    CControl* self = control();
    if (self == nullptr) return;
    self->beginEdit();
    self->setValue(clampUnit(value));
    self->valueChanged();
    self->endEdit();
    self->invalid();
}

void CTQExtendedControl::applyStep(float delta) {
    CControl* self = control();
    // A zero step makes no edit and shows no label.
    if (self == nullptr || delta == 0.0f) return;
    ensureReady();
    // The wheel flag is set only around the single edit.
    beginWheelGesture();
    setValueLabelFlag();
    applyEdit(self->getValue() + delta);
    endWheelGesture();
}

bool CTQExtendedControl::wheelAllowed() {
    CControl* self = control();
    return self != nullptr && wheelEnabled_ && self->isVisible();
}

float CTQExtendedControl::parameterValueOf(float controlValue) {
    CControl* self = control();
    // For example, 0.3 with kTagInverted gives 0.7.
    return self != nullptr && tagHas(self->getTag(), kTagInverted) ? 1.0f - controlValue : controlValue;
}

} // namespace TQEditorHelpers
