// The idle tick: controls follow the effect's parameters, meters and lights.
#include "editor/framework/TQEditorBase.h"
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/controls/CTQExtendedControl.h"
#include "editor/framework/toolbar/CTQMidiControllerAssignmentOverlay.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/platform/TQPlatform.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/ccontrol.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;

namespace {
// idle refreshes the controls only once more than this many milliseconds have passed since the
// last refresh.
constexpr uint32_t kRefreshIntervalMs = 20;
// A control the user just moved is not overwritten by the effect's value for this long.
constexpr uint32_t kTouchedGraceMs = 501;
// The value label stays this long after the last wheel or key step.
constexpr uint32_t kValueLabelMs = 800;
constexpr uint32_t kMidiControlFlags = kTQFeatureMidiMapping | kTQFeatureGenerator;

// Differences of the wrapping millisecond clock.
uint32_t elapsedSince(uint32_t then, uint32_t now) {
    // Unsigned subtraction wraps, so rollover still gives the right gap: then = 0xFFFFFFF0 and now
    // = 0x10 give 32.
    return now - then;
}
} // namespace

void TQEditorBase::idle() {
    const uint32_t now = millisecondClock();
    if (elapsedSince(lastRefresh_, now) > kRefreshIntervalMs) {
        lastRefresh_ = now;
        refreshControls();
    }
    // The frame's own idle runs on every call, not only on refresh ticks.
    if (frame != nullptr) frame->idle();
}

// Meters, lights and indicators are updated on every refresh. Parameter controls are updated only
// when the effect's change count has moved. A control the user moved within kTouchedGraceMs is
// left alone.
void TQEditorBase::refreshControls() {
    if (effect_ == nullptr) return;
    const int32_t changeCount = effect_->getChangeCount();
    const int32_t learnTarget = effect_->getLearnTarget();
    if (frame == nullptr) return;
    const uint32_t now = millisecondClock();

    refreshBankButtons();
    buildInformationBar();
    if ((effect_->getFeatureFlags() & kMidiControlFlags) != 0) refreshLearnLooks(learnTarget);

    const bool countChanged = changeCount != lastChangeCount_;
    bool skipped = false;
    for (ControlEntry& entry : controls_) {
        CControl* control = entry.control;
        const int32_t tag = control->getTag();
        // Tag -1 marks controls with nothing to show, such as the version splash.
        if (tag == -1) continue;
        const int32_t index = tagIndex(tag);
        // Parameter tags carry none of the meter, light or indicator bits. So when the count is
        // unchanged, this branch does nothing for them.
        if (!isParameterTag(tag) || !countChanged) {
            if (tagHas(tag, kTagMeter))
                meterToControl(index, control);
            else if (tagHas(tag, kTagLight))
                lightToControl(index, control);
            else if (tagHas(tag, kTagIndicator))
                indicatorToControl(index, control);
        } else if (control == lastTouched_ && elapsedSince(lastTouchedTime_, now) < kTouchedGraceMs) {
            // lastChangeCount_ is then not advanced, so later ticks see the same change again and
            // write the effect's value once the grace period has passed.
            skipped = true;
        } else {
            parameterToControl(index, control);
        }
        auto* extended = dynamic_cast<CTQExtendedControl*>(control);
        if (extended == nullptr || !extended->isValueLabelFlag()) continue;
        const bool recentlyTouched =
            control == lastTouched_ && elapsedSince(lastTouchedTime_, now) <= kValueLabelMs;
        const bool inGesture = isParameterTag(tag) && isEditing(index);
        // The value label stays up for kValueLabelMs after the last touch, or for as long as the
        // parameter's edit gesture lasts.
        if (!recentlyTouched && !inGesture) {
            extended->clearValueLabelFlag();
            control->invalid();
        }
    }
    if (countChanged)
        for (int32_t i = 0; i < parameterCount_; ++i)
            setParameter(i, effect_->getParameter(i));
    if (!skipped) lastChangeCount_ = changeCount;
    // The loop runs over a copy, so a listener may add or remove listeners from inside
    // onEditorIdle.
    for (TQIdleListener* listener : std::vector<TQIdleListener*>(idleListeners_))
        listener->onEditorIdle();
}

void TQEditorBase::refreshBankButtons() {
    const int32_t banks = effect_->getNumBanks();
    // A bank is shown as its share of the last index, e.g. bank 2 of 4 gives 2/3 ≈ 0.667. One
    // bank, or none, gives 0.
    const float shown =
        banks > 1 ? static_cast<float>(effect_->getCurrentBank()) / static_cast<float>(banks - 1) : 0.0f;
    for (CControl* buttons : bankButtons_)
        if (buttons->getValueNormalized() != shown) {
            buttons->setValueNormalized(shown);
            buttons->invalid();
        }
}

// When learning is off, every learnable control's look is cleared and the overlay loses its
// target. When it is on, a changed assignment redraws the control, and only the control of
// learnTarget is marked as the target.
void TQEditorBase::refreshLearnLooks(int32_t learnTarget) {
    const bool learning = effect_->isMidiLearn();
    for (ControlEntry& entry : controls_) {
        auto* extended = dynamic_cast<CTQExtendedControl*>(entry.control);
        if (extended == nullptr) continue;
        const int32_t tag = entry.control->getTag();
        // The toolbar's own buttons (MIDI learn itself) are not learnable and keep their look.
        if (!isParameterTag(tag) && toolbar_ != nullptr && entry.control->getParentView() == toolbar_)
            continue;
        if (!learning) {
            extended->setLearnState(false, false);
            continue;
        }
        if (isParameterTag(tag) && extended->learnAssignmentChanged()) {
            entry.control->invalid();
            auto* overlay =
                dynamic_cast<TQVectorStyleHelpers::CTQMidiControllerAssignmentOverlay*>(overlayView_);
            if (overlay != nullptr && overlay->target() == entry.control) overlay->update();
        }
        extended->setLearnState(true, isParameterTag(tag) && tagIndex(tag) == learnTarget);
    }
    if (!learning) hideOverlay();
}
