/*
 * Drives one product effect for a format adapter and owns it. Hosts bracket rendering with
 * RenderScope, call processBlock per audio block, and feed transport, beat, tempo, time signature
 * and MIDI through the follow methods and handleMidi. The last seen values sit in atomics, so the
 * effect hears only changes. Effects that are not native processors run through a TQDSPFloatHost,
 * which also takes notifications and the rendering-possible state.
 */
#include "framework/runner/TQEffectRunner.h"

#include <cstring>

#include "framework/dsp/TQDSPFloatHost.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/platform/TQPlatform.h"
#include "framework/runner/TQDenormalScope.h"
#include "framework/runner/TQMidiMessage.h"

namespace {

// Packs the numerator's float bits and the denominator into one 64-bit value, so both compare and
// swap as one; 3.0f over 4 gives 0x4040000000000004.
uint64_t packTimeSignature(float numerator, uint32_t denominator) {
    uint32_t bits;
    std::memcpy(&bits, &numerator, sizeof bits);
    return (static_cast<uint64_t>(bits) << 32) | denominator;
}

// Null output channels are skipped.
void zeroOutputs(float* const* outputs, int32_t count, int32_t frames) {
    for (int32_t i = 0; i < count; ++i)
        if (outputs[i] != nullptr) std::memset(outputs[i], 0, sizeof(float) * static_cast<size_t>(frames));
}

} // namespace

TQEffectRunner::TQEffectRunner(TQEffectInterface* effect) : effect_(effect) {
    // The processor query caches its answer; asked here, the render thread only reads it.
    (void)cpuFeatures();
    if (effect_ == nullptr) return;
    // midi_ stays null when the effect lacks TQMidiInterface, and the MIDI calls then do nothing.
    midi_ = dynamic_cast<TQMidiInterface*>(effect_.get());
    if (!effect_->isNativeProcessor()) dsp_ = std::make_unique<TQDSPFloatHost>(effect_.get());
}

TQEffectRunner::~TQEffectRunner() {
    // The DSP host's private data may refer to the effect: it goes first.
    dsp_.reset();
    effect_.reset();
}

// Native processors have no DSP host, and the answer is false for them.
bool TQEffectRunner::routeNotification(int32_t code, int32_t index, int32_t value) {
    if (dsp_ == nullptr) return false;
    dsp_->notify(code, index, value);
    return true;
}

void TQEffectRunner::setRenderingPossible(bool possible) {
    if (dsp_ != nullptr) dsp_->setRenderingPossible(possible);
}

void TQEffectRunner::hostReset() {
    effect_->reset();
    // Marks the silence as already reset, so the next silent block does not reset again; a stop is
    // reported only if transport was playing.
    resetDuringSilence_.store(true);
    if (transportPlaying_.exchange(false)) effect_->transportStopped();
}

TQEffectRunner::RenderScope::RenderScope(TQEffectRunner& runner, bool beginBlocksNow) : runner_(runner) {
    if (runner_.dsp_ != nullptr) runner_.dsp_->beginRender();
    // beginBlocksNow runs beginBlocks inside the DSP host's render bracket.
    if (beginBlocksNow) runner_.beginBlocks();
}

TQEffectRunner::RenderScope::~RenderScope() {
    if (runner_.dsp_ != nullptr) runner_.dsp_->endRender();
}

void TQEffectRunner::beginBlocks() {
    if (firstRenderPending_.load()) {
        effect_->reset();
        firstRenderPending_.store(false);
    }
    // Generators that take MIDI get all notes off on every beginBlocks.
    if ((effect_->getFeatureFlags() & kTQFeatureGenerator) != 0 && midi_ != nullptr) midi_->sendAllNotesOff();
}

void TQEffectRunner::followTransport(bool playing) {
    if (playing) {
        if (!transportPlaying_.exchange(true)) effect_->transportStarted();
    } else if (transportPlaying_.exchange(false)) {
        effect_->transportStopped();
    }
}

void TQEffectRunner::followBeatAndTempo(double beat, double tempo) {
    // exchange stores the new value and answers the old one, so equal values skip the call; NaN
    // never compares equal and is passed every time.
    if (lastBeatPosition_.exchange(beat) != beat) effect_->setBeatPosition(beat);
    if (lastTempo_.exchange(tempo) != tempo) effect_->setTempo(static_cast<float>(tempo));
}

void TQEffectRunner::followTimeSignature(float numerator, uint32_t denominator) {
    const uint64_t signature = packTimeSignature(numerator, denominator);
    if (lastTimeSignature_.exchange(signature) == signature) return;
    // Truncated toward zero, clamped so that any host value converts.
    const float clamped = numerator >= -2147483520.0f && numerator <= 2147483520.0f ? numerator : 0.0f;
    // Example: 6.9 gives 6, while 3e10 lies outside the range and gives 0.
    effect_->setTimeSignature(static_cast<int32_t>(clamped), static_cast<int32_t>(denominator));
}

void TQEffectRunner::handleMidi(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2,
                                uint32_t sampleOffset) {
    if (midi_ == nullptr) return;
    // Events on channels the effect's channel mode rejects are dropped before conversion.
    if (!TQMidiAcceptsChannel(midi_->getMidiChannelMode(), midi_->getMidiChannel(), channel)) return;
    TQMidiEvent event;
    if (!TQMidiEventFromMessage(status, channel, data1, data2, sampleOffset, event)) return;
    midi_->handleMidiEvent(event);
    // Control changes reach handleMidiEvent and then handleControlChange as well.
    if (event.type == kTQMidiControlChange)
        midi_->handleControlChange(event.controller, event.controllerValue);
}

void TQEffectRunner::skipBlock() {
    effect_->blockProcessed();
}

void TQEffectRunner::runEffect(float** inputs, float** outputs, int32_t frames) {
    if (dsp_ != nullptr)
        dsp_->process(inputs, outputs, frames);
    else
        effect_->process(inputs, outputs, frames);
    effect_->blockProcessed();
}

TQEffectRunner::BlockOutcome TQEffectRunner::processBlock(float** inputs, float** outputs,
                                                          int32_t outputCount, int32_t frames, bool silent) {
    BlockOutcome outcome = BlockOutcome::Processed;
    // These calls run for every block, including zero-frame ones, where nothing else happens and
    // Processed is answered.
    effect_->onReset();
    effect_->notifyHost16(0, 0, 0);
    if (frames > 0 && !silent) {
        bool processed = false;
        {
            // The denormal setting holds only while the effect runs and is restored before the
            // mono-to-stereo copy.
            const TQDenormalScope denormals(cpuFeatures());
            // A block the effect refuses is answered with zeroed outputs and Refused.
            if (effect_->canProcess(frames)) {
                effect_->setMaxBlockSize(&frames);
                runEffect(inputs, outputs, frames);
                processed = true;
            }
        }
        if (processed) {
            // A mono-in, stereo-out effect fills only the first output, which is copied to the
            // second.
            if (effect_->getNumInputChannels() == 1 && effect_->getNumOutputChannels() == 2 &&
                outputCount >= 2)
                std::memcpy(outputs[1], outputs[0], sizeof(float) * static_cast<size_t>(frames));
        } else {
            zeroOutputs(outputs, outputCount, frames);
            outcome = BlockOutcome::Refused;
        }
        // Audio clears the flag, so the next silent stretch resets the effect again.
        resetDuringSilence_.store(false);
    } else if (frames > 0) {
        // Three silent blocks after audio reset the effect on the first one only.
        if (!resetDuringSilence_.exchange(true)) effect_->reset();
        zeroOutputs(outputs, outputCount, frames);
        outcome = BlockOutcome::Silence;
    }
    effect_->notifyHost17(0, 0, 0);
    return outcome;
}
