// Binding controls to parameters: registration, values both ways, gestures, highlight states.
#include <cmath>

#include "editor/framework/TQEditorBase.h"
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/controls/CTQAnimKnob.h"
#include "editor/framework/controls/CTQAnimSlider.h"
#include "editor/framework/controls/CTQExtendedControl.h"
#include "editor/framework/controls/CTQExtendedMovieBitmap.h"
#include "editor/framework/toolbar/CTQPluginToolbarContainer.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/effect/TQHostInterface.h"
#include "framework/platform/TQPlatform.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/cparamdisplay.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/cviewcontainer.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;

namespace {
// Text buffers hold one byte more than this length and start zeroed, so the text passed back stays
// terminated.
constexpr int32_t kTextLength = 31;

// A text label that shows a text rather than a value (extended controls draw their value).
CTextLabel* plainTextLabel(CControl* control) {
    auto* label = dynamic_cast<CTextLabel*>(control);
    return label != nullptr && dynamic_cast<CTQExtendedControl*>(control) == nullptr ? label : nullptr;
}

// The filmstrip frame a control draws, or -1 for controls that draw their value otherwise.
int32_t drawnFrame(CControl* control) {
    if (auto* movie = dynamic_cast<CTQExtendedMovieBitmap*>(control)) return movie->shownFrame();
    if (auto* slider = dynamic_cast<CTQAnimSlider*>(control)) return slider->shownFrame();
    if (auto* knob = dynamic_cast<CTQAnimKnob*>(control)) return knob->shownFrame();
    return -1;
}

// Redraws only what shows a change: a filmstrip whose frame stays the same looks the same (a VU
// needle moves over 2 points per frame, a pixel even at 50 %).
void showNormalised(CControl* control, float value) {
    // A NaN or infinite value shows as 0.
    if (!std::isfinite(value)) value = 0.0f;
    const float before = control->getValueNormalized();
    // Frames are read before and after the change; -1 means the control has no filmstrip, and such
    // a control is always redrawn whole once its value changes, while a filmstrip that stays on
    // the same frame is not redrawn and is left clean if it was clean before.
    const int32_t frameBefore = drawnFrame(control);
    const bool wasDirty = control->isDirty();
    control->setValueNormalized(value);
    // Nothing is redrawn when the stored value stays the same, so a refresh that repeats the
    // current value costs no drawing.
    if (control->getValueNormalized() == before) return;
    const int32_t frameAfter = drawnFrame(control);
    // A filmstrip shows the change in its moving part alone, unless a label drawn over it shows
    // the value too.
    auto* movie = dynamic_cast<CTQExtendedMovieBitmap*>(control);
    if (movie != nullptr && frameAfter != frameBefore && !movie->isValueLabelFlag() &&
        !movie->hasLearnDisplay())
        movie->invalidFrameChange(frameBefore, frameAfter);
    else if (frameAfter < 0 || frameAfter != frameBefore)
        control->invalid();
    else if (!wasDirty)
        control->setDirty(false); // VSTGUI takes any new value for a change to draw
}

void showText(CTextLabel* label, const char* text) {
    if (label->getText() != UTF8String(text)) label->setText(text);
}

float invertedIf(int32_t tag, float value) {
    // Inverted tags mirror values both to and from the control: 0.3 becomes 0.7.
    return tagHas(tag, kTagInverted) ? 1.0f - value : value;
}
} // namespace

void TQEditorBase::addControl(CViewContainer* container, CControl* control) {
    if (control == nullptr) return;
    // Transparent white is stored for controls without a font colour; for a CParamDisplay the
    // colour at registration is kept so that state 0 can bring it back.
    ControlEntry entry{control, CColor(255, 255, 255, 0)};
    if (auto* display = dynamic_cast<CParamDisplay*>(control))
        entry.initialFontColour = display->getFontColor();
    controls_.push_back(entry);
    const int32_t tag = control->getTag();
    if (isParameterTag(tag)) {
        const int32_t index = tagIndex(tag);
        // The control shows the current value before it joins the container; the highlight state
        // is only read for indexes below the effect's parameter count.
        parameterToControl(index, control);
        if (index < parameterCount_ && effect_ != nullptr)
            setParameterState(index, effect_->getParameterUserInt(index));
    }
    if (container != nullptr) container->addView(control);
}

void TQEditorBase::clearControls() {
    controls_.clear();
}

float TQEditorBase::controlValueToParameter(int32_t index, CControl* control) {
    if (effect_ == nullptr || control == nullptr) return 0.0f;
    if (auto* menu = dynamic_cast<COptionMenu*>(control))
        return effect_->stepToValue(index, static_cast<int32_t>(menu->getValue() + 0.5f));
    if (auto* edit = dynamic_cast<CTextEdit*>(control)) {
        const float parsed = effect_->parseParameterText(index, edit->getText().data());
        // The negated test also catches NaN, so unparsable text leaves the parameter at its
        // current value; otherwise the field is rewritten in the effect's own formatting of the
        // parsed value.
        if (!(parsed >= 0.0f && parsed <= 1.0f)) return effect_->getParameter(index);
        char text[kTextLength + 1] = {};
        effect_->getParameterDisplayWithUnitForValue(index, text, kTextLength, parsed);
        edit->setText(text);
        return parsed;
    }
    // Other controls give their normalised value, mirrored for inverted tags and snapped to a step
    // when the parameter has two or more steps.
    float value = invertedIf(control->getTag(), control->getValueNormalized());
    if (effect_->getParameterSteps(index) >= 2)
        value = effect_->stepToValue(index, effect_->valueToStep(index, value));
    return value;
}

void TQEditorBase::parameterToControl(int32_t index, CControl* control) {
    if (effect_ == nullptr || control == nullptr) return;
    if (auto* menu = dynamic_cast<COptionMenu*>(control)) {
        // A menu shows the current step and is only marked for redrawing when that step differs.
        const float step = static_cast<float>(effect_->getCurrentStep(index));
        if (menu->getValue() != step) {
            menu->setValue(step);
            menu->invalid();
        }
        return;
    }
    if (auto* label = plainTextLabel(control)) {
        char text[kTextLength + 1] = {};
        effect_->getParameterDisplayWithUnit(index, text, kTextLength);
        showText(label, text);
        return;
    }
    showNormalised(control, invertedIf(control->getTag(), effect_->getParameter(index)));
}

void TQEditorBase::meterToControl(int32_t index, CControl* control) {
    if (effect_ == nullptr || control == nullptr) return;
    if (auto* label = plainTextLabel(control)) {
        char text[kTextLength + 1] = {};
        effect_->getOutputDisplayWithUnit(index, text, kTextLength);
        showText(label, text);
        return;
    }
    showNormalised(control, invertedIf(control->getTag(), effect_->getOutputValue(index)));
}

void TQEditorBase::lightToControl(int32_t index, CControl* control) {
    if (effect_ == nullptr || control == nullptr) return;
    const int32_t state = effect_->getLightState(index);
    // Only states 1 and 2 light the control; any other state shows as off (0, or 1 on an inverted
    // tag).
    const float shown = state == 1 ? 0.495f : state == 2 ? 1.0f : 0.0f;
    showNormalised(control, invertedIf(control->getTag(), shown));
}

void TQEditorBase::indicatorToControl(int32_t, CControl*) {}

void TQEditorBase::indicatorClicked(int32_t, CControl*) {}

CColor TQEditorBase::stateColour(int32_t state) {
    // Any state other than 1 to 4 gives opaque white.
    switch (state) {
    case 1:
        return CColor(255, 0, 0, 255);
    case 2:
        return CColor(0, 255, 0, 255);
    case 3:
        return CColor(0, 153, 255, 255);
    case 4:
        return CColor(255, 204, 0, 255);
    default:
        return CColor(255, 255, 255, 255);
    }
}

void TQEditorBase::setParameterState(int32_t index, int32_t state) {
    const CColor colour = stateColour(state);
    // Every registered control bound to this index is updated, not just the first: extended
    // controls take the state and colour, parameter displays take the colour or, for state 0,
    // their registration colour back, and each one is redrawn.
    for (ControlEntry& entry : controls_) {
        const int32_t tag = entry.control->getTag();
        if (!isParameterTag(tag) || tagIndex(tag) != index) continue;
        if (auto* extended = dynamic_cast<CTQExtendedControl*>(entry.control))
            extended->setHighlightState(state, colour);
        else if (auto* display = dynamic_cast<CParamDisplay*>(entry.control))
            display->setFontColor(state != 0 ? colour : entry.initialFontColour);
        entry.control->invalid();
    }
}

int32_t TQEditorBase::getParameterAt(double x, double y) {
    const CPoint where(x, y);
    for (const ControlEntry& entry : controls_) {
        const int32_t tag = entry.control->getTag();
        if (!isParameterTag(tag) || !entry.control->isAttached()) continue;
        // The view size is in the parent's coordinates, so its top-left is moved into frame
        // coordinates before the hit test.
        CRect area = entry.control->getViewSize();
        CPoint origin = area.getTopLeft();
        entry.control->localToFrame(origin);
        area.moveTo(origin);
        // The first hit in registration order decides; a hit on a tag whose index lies beyond the
        // effect's parameters gives -1 instead of searching further.
        if (area.pointInside(where)) return tagIndex(tag) < parameterCount_ ? tagIndex(tag) : -1;
    }
    return -1;
}

void TQEditorBase::valueChanged(CControl* control) {
    if (control == nullptr) return;
    // The toolbar gets the first chance, and a control it handles goes no further.
    if (auto* bar = dynamic_cast<TQEditorHelpers::CTQPluginToolbarContainer*>(toolbar_))
        if (bar->handleAction(control)) return;
    // Recorded before the tag test, so even an untagged control counts as the last one touched.
    lastTouched_ = control;
    lastTouchedTime_ = millisecondClock();
    const int32_t tag = control->getTag();
    if (tag == -1) return;
    const int32_t index = tagIndex(tag);
    if (!isParameterTag(tag)) {
        // For controls that are not parameters, lights notify the host, indicators go to
        // indicatorClicked, and anything else is ignored.
        if (tagHas(tag, kTagLight)) {
            if (effect_ != nullptr) effect_->notifyHost12();
        } else if (tagHas(tag, kTagIndicator)) {
            indicatorClicked(index, control);
        }
        return;
    }
    automate(index, controlValueToParameter(index, control));
}

void TQEditorBase::automate(int32_t index, float value) {
    if (host_ == nullptr || effect_ == nullptr || index < 0 || index >= parameterCount_) return;
    // The user may move a locked parameter: the lock holds against everyone else.
    auto* locks = dynamic_cast<TQParameterLockExtensionInterface*>(effect_);
    const bool locked = locks != nullptr && locks->isParameterLocked(index);
    if (locked) locks->setParameterLocked(index, false);
    host_->AutomateParameter(index, value);
    if (locked) locks->setParameterLocked(index, true);
}

// Takes a tag, not an index. The edit flag is set even without a host, and the host hears of a
// touch only while a frame exists; endEdit undoes these in the reverse order.
void TQEditorBase::beginEdit(int32_t tag) {
    if (!isParameterTag(tag)) return;
    const int32_t index = tagIndex(tag);
    if (index >= parameterCount_) return;
    editFlags_[static_cast<size_t>(index)] = 1;
    if (host_ == nullptr) return;
    if (frame != nullptr) host_->BeginTouch(index);
    host_->BeginEdit(index);
}

void TQEditorBase::endEdit(int32_t tag) {
    if (!isParameterTag(tag)) return;
    const int32_t index = tagIndex(tag);
    if (index >= parameterCount_) return;
    if (host_ != nullptr) {
        host_->EndEdit(index);
        if (frame != nullptr) host_->EndTouch(index);
    }
    editFlags_[static_cast<size_t>(index)] = 0;
}

bool TQEditorBase::onModifierClick(CControl* control, int32_t buttons) {
    if (control == nullptr || host_ == nullptr) return false;
    // Only mouse-button bits are kept for the test, so a right-click with modifiers held still
    // counts as a plain right-click for exempt controls.
    const int32_t pressed = buttons & (kLButton | kMButton | kRButton | kButton4 | kButton5);
    if (tagHas(control->getTag(), kTagHostMenuExempt) && pressed == kRButton) return false;
    CPoint where;
    if (frame != nullptr) frame->getCurrentMouseLocation(where);
    // The host's context click goes at the mouse position in the frame, or at 0,0 without a frame,
    // with the lowest bit of the mask cleared.
    return host_->ContextClick(where.x, where.y, buttons & ~1);
}

int32_t TQEditorBase::controlModifierClicked(CControl* control, CButtonState buttons) {
    // Buttons and modifiers are merged into one mask, and the result becomes 1 or 0 for VSTGUI.
    return onModifierClick(control,
                           static_cast<int32_t>(buttons.getButtonState() | buttons.getModifierState()))
               ? 1
               : 0;
}

void TQEditorBase::resetMidiAssignments() {
    if (effect_ == nullptr) return;
    effect_->resetControllerMap(-1);
    // After the effect's map is reset, each extended control drops its own controller and the
    // overlay shows the cleared assignment.
    for (ControlEntry& entry : controls_)
        if (auto* extended = dynamic_cast<CTQExtendedControl*>(entry.control)) extended->forgetController();
    refreshOverlay();
}

void TQEditorBase::setMidiLearnMode(bool on) {
    if (effect_ == nullptr) return;
    effect_->setMidiLearn(on);
    for (ControlEntry& entry : controls_)
        if (auto* extended = dynamic_cast<CTQExtendedControl*>(entry.control)) {
            if (on)
                extended->showLearnDisplay();
            else
                extended->hideLearnDisplay();
        }
}
