/*
 * Routes incoming MIDI control changes to parameters through the controller map. In learn mode,
 * the touched parameter is bound to the controller that moved. Channel-mode controllers 120 to 127
 * are intercepted first and can only request all-notes-off. That request is a flag;
 * sendAllNotesOff turns it into note-off events through handleMidiEvent and then clears it.
 */
#include <atomic>

#include "framework/effect/TQControllerMapEntry.h"
#include "framework/effect/TQEffectBase.h"
#include "framework/effect/TQHostInterface.h"

namespace {} // namespace

void TQEffectBase::handleMidiEvent(const TQMidiEvent& event) {
    lastMidiEvent_ = event;
    notify(kTQNotifyMidiEvent, -1);
}

void TQEffectBase::handleControlChange(int32_t controller, float value) {
    // Channel-mode filtering runs before the range check and the map lookup, so controllers 120 to
    // 127 can never be learnt or mapped to a parameter.
    if (filterChannelModeMessage(controller, value)) return;
    if (controller < 0 || controller >= kNumControllers) return;
    const int32_t target = getLearnTarget();
    if (isMidiLearn() && isValidIndex(target)) {
        // Unbinding the target from every other controller keeps each parameter on at most one
        // controller. For example, if parameter 5 sits on controller 7 and controller 10 moves
        // during learn, controller 7 becomes -1 and controller 10 becomes 5.
        for (int32_t& entry : controllerMap_)
            if (TQControllerMapEntry::load(entry) == target) TQControllerMapEntry::store(entry, -1);
        TQControllerMapEntry::store(controllerMap_[controller], target);
    }
    const int32_t mapped = TQControllerMapEntry::load(controllerMap_[controller]);
    if (isValidIndex(mapped)) automateFromController(mapped, value);
}

void TQEffectBase::automateFromController(int32_t index, float value) {
    TQHostInterface* host = getHost();
    if (host == nullptr) return;
    host->BeginTouch(index);
    host->AutomateParameter(index, value);
    host->EndTouch(index);
}

bool TQEffectBase::filterChannelModeMessage(int32_t controller, float value) {
    // Only a value of 0 acts, and both 120 and 123 end in the same request, since allNotesOff
    // calls requestAllNotesOff. The other channel-mode numbers are swallowed without effect.
    if (controller < 120 || controller > 127) return false;
    if (value == 0.0f) {
        if (controller == 123) requestAllNotesOff();
        if (controller == 120) allNotesOff();
    }
    return true;
}

void TQEffectBase::resetControllerMap(int32_t controller) {
    if (controller == -1) {
        for (int32_t c = 0; c < kNumControllers; ++c)
            TQControllerMapEntry::store(controllerMap_[c], getDefaultMappedParameter(c));
    } else if (controller >= 0 && controller < kNumControllers) {
        TQControllerMapEntry::store(controllerMap_[controller], getDefaultMappedParameter(controller));
    }
}

void TQEffectBase::setMidiLearn(bool on) {
    midiLearn_.exchange(on ? 1 : 0);
    if (on) lastTouchedIndex_.store(-1, std::memory_order_relaxed);
}

bool TQEffectBase::assignLearnedParameter(int32_t controller) {
    const int32_t target = getLearnTarget();
    if (!isMidiLearn() || !isValidIndex(target) || controller < 0 || controller >= kNumControllers)
        return false;
    // Returns false when the binding already exists, so the caller can tell that nothing changed.
    if (TQControllerMapEntry::load(controllerMap_[controller]) == target) return false;
    for (int32_t& entry : controllerMap_)
        if (TQControllerMapEntry::load(entry) == target) TQControllerMapEntry::store(entry, -1);
    TQControllerMapEntry::store(controllerMap_[controller], target);
    return true;
}

void TQEffectBase::requestAllNotesOff() {
    allNotesOffRequested_.exchange(1);
}

int32_t TQEffectBase::getMappedParameter(int32_t controller) {
    return controller >= 0 && controller < kNumControllers
               ? TQControllerMapEntry::load(controllerMap_[controller])
               : -1;
}

int32_t TQEffectBase::findControllerForParameter(int32_t index) {
    for (int32_t c = 0; c < kNumControllers; ++c)
        if (TQControllerMapEntry::load(controllerMap_[c]) == index) return c;
    return -1;
}

bool TQEffectBase::sendAllNotesOff() {
    if (allNotesOffRequested_.load() == 0) return false;
    const int32_t mode = getMidiChannelMode();
    const auto sendChannel = [this](int32_t channel) {
        for (int32_t note = 0; note < 128; ++note) {
            TQMidiEvent event{};
            event.channel = channel;
            event.type = kTQMidiNoteOff;
            event.note = note;
            handleMidiEvent(event);
        }
    };
    // Mode 1 produces 16 channels × 128 notes = 2048 note-off events. Each one overwrites
    // lastMidiEvent_ and sends its own notification.
    if (mode == 1) {
        for (int32_t channel = 0; channel < 16; ++channel)
            sendChannel(channel);
    } else if (mode == 0) {
        sendChannel(getMidiChannel());
    }
    // Clears the request and reports whether it was still set at that moment.
    return allNotesOffRequested_.exchange(0) != 0;
}
