/*
 * Runs the audio side of the plug-in: bus negotiation, set-up and activation size the effect and
 * the work buffers, and process() drives each host call. A layout is taken by setBusArrangements,
 * then setupProcessing or setActive call prepare(), which sizes everything from that layout, so
 * process() can rely on buffers that match it. Each process() call applies the host's last
 * parameter values, passes note events and transport to the runner, and renders in pieces of at
 * most blockSize_ frames into work_. It then copies the result to the host's outputs and sends the
 * meters and clip light back as output parameter changes.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "adapters/vst3/VST3Effect.h"
#include "adapters/vst3/VST3HostInterface.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/runner/TQEffectRunner.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Any other arrangement, such as 5.1, gives 0, which makes setBusArrangements refuse the layout.
int32_t channelsOf(SpeakerArrangement arrangement) {
    if (arrangement == SpeakerArr::kMono) return 1;
    if (arrangement == SpeakerArr::kStereo) return 2;
    return 0;
}

} // namespace

// What the host hears as latency; the one place a latency would be reported from.
uint32 PLUGIN_API VST3Effect::getLatencySamples() {
    // A negative latency from the effect is reported as 0.
    const int32_t latency = runner_->effect()->getLatencySamples();
    return latency > 0 ? static_cast<uint32>(latency) : 0;
}

uint32 PLUGIN_API VST3Effect::getTailSamples() {
    return kNoTail;
}

// Main input mono or stereo, output as wide or wider (mono in to stereo out as the Audio Unit
// offers), the key as wide as the main input.
tresult PLUGIN_API VST3Effect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                  SpeakerArrangement* outputs, int32 numOuts) {
    // Exactly two inputs (main, then key) and one output are accepted.
    if (inputs == nullptr || outputs == nullptr || numIns != 2 || numOuts != 1) return kResultFalse;
    const int32_t in = channelsOf(inputs[0]);
    const int32_t out = channelsOf(outputs[0]);
    // The key must match the main arrangement, and the effect must accept the pair, e.g. mono in
    // and stereo out asks for (1, 2).
    if (in == 0 || out == 0 || inputs[1] != inputs[0] ||
        !runner_->effect()->isChannelConfigSupported(in, out))
        return kResultFalse;
    auto* mainIn = FCast<AudioBus>(audioInputs.at(0));
    auto* keyIn = FCast<AudioBus>(audioInputs.at(1));
    auto* mainOut = FCast<AudioBus>(audioOutputs.at(0));
    if (mainIn == nullptr || keyIn == nullptr || mainOut == nullptr) return kResultFalse;
    // Nothing is stored until every check has passed, so a refused layout leaves the previous one
    // in place.
    mainIn->setArrangement(inputs[0]);
    keyIn->setArrangement(inputs[1]);
    mainOut->setArrangement(outputs[0]);
    mainInputChannels_ = in;
    outputChannels_ = out;
    return kResultTrue;
}

tresult PLUGIN_API VST3Effect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state) {
    const tresult result = SingleComponentEffect::activateBus(type, dir, index, state);
    // Only the key bus (audio input 1) is tracked, and only when the base class accepted the
    // change.
    if (result == kResultTrue && type == kAudio && dir == kInput && index == 1) keyActive_ = state != 0;
    return result;
}

tresult PLUGIN_API VST3Effect::setupProcessing(ProcessSetup& setup) {
    // Only 32-bit float is accepted. A NaN rate fails too, since both comparisons are false.
    if (setup.symbolicSampleSize != kSample32 ||
        !(setup.sampleRate >= kMinSampleRate && setup.sampleRate <= kMaxSampleRate))
        return kResultFalse;
    if (SingleComponentEffect::setupProcessing(setup) != kResultOk) return kResultFalse;
    sampleRate_ = setup.sampleRate;
    // The host's maximum is clamped, e.g. 16384 becomes 8192 and 0 becomes 1; process() splits
    // longer host blocks.
    blockSize_ = std::clamp(static_cast<int32_t>(setup.maxSamplesPerBlock), 1, kMaxBlock);
    return prepare() ? kResultOk : kResultFalse;
}

// The effect and the work buffers for the current set-up. Main thread, no render.
bool VST3Effect::prepare() {
    TQEffectInterface* effect = runner_->effect();
    if (effect == nullptr) return false;
    // The channel configuration is set before the rate and block size.
    if (!effect->setChannelConfig(mainInputChannels_, outputChannels_)) return false;
    effect->setSampleRateAndBlockSize(blockSize_, static_cast<float>(sampleRate_));
    const auto frames = static_cast<size_t>(blockSize_);
    // There is one work buffer per output channel. inputPointers_ holds the main channels and then
    // the key channels, so stereo gives 4 slots.
    work_.assign(static_cast<size_t>(outputChannels_), std::vector<float>(frames, 0.0f));
    silence_.assign(frames, 0.0f);
    inputPointers_.assign(2 * static_cast<size_t>(mainInputChannels_), nullptr);
    outputPointers_.assign(static_cast<size_t>(outputChannels_), nullptr);
    for (size_t c = 0; c < work_.size(); ++c)
        outputPointers_[c] = work_[c].data();
    return true;
}

tresult PLUGIN_API VST3Effect::setActive(TBool state) {
    if (state == 0) {
        // Deactivating only stops renders; the buffers stay as they are.
        runner_->setRenderingPossible(false);
        return kResultOk;
    }
    // As the Audio Unit initialises: formats, channels, reset; then renders may run.
    if (!prepare()) return kResultFalse;
    // The reset comes before renders are allowed, so the first render starts from a reset effect.
    runner_->hostReset();
    runner_->setRenderingPossible(true);
    return kResultOk;
}

tresult PLUGIN_API VST3Effect::setProcessing(TBool) {
    return kResultOk;
}

// The last value of each queue is applied before the block, as the Audio Unit applies the host's
// values at the start of a render call.
void VST3Effect::applyParameterChanges(IParameterChanges* changes) {
    if (changes == nullptr) return;
    TQEffectInterface& effect = *runner_->effect();
    const int32 count = changes->getParameterCount();
    for (int32 q = 0; q < count; ++q) {
        IParamValueQueue* queue = changes->getParameterData(q);
        // Only the queue's last point counts, and its sample offset is ignored.
        if (queue == nullptr || queue->getPointCount() <= 0) continue;
        int32 offset = 0;
        ParamValue value = 0.0;
        if (queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultTrue) continue;
        const ParamID id = queue->getParameterId();
        // Only the first parameters_ ids are searched, so meter, light and program ids never reach
        // the effect here.
        const auto found = std::find(ids_.begin(), ids_.begin() + parameters_, id);
        if (found == ids_.begin() + parameters_) continue;
        const auto index = static_cast<int32_t>(found - ids_.begin());
        effect.setParameter(index, static_cast<float>(toEffectValue(index, value)), true);
    }
}

void VST3Effect::readEvents(IEventList* events) {
    if (events == nullptr) return;
    const int32 count = events->getEventCount();
    for (int32 i = 0; i < count; ++i) {
        Event event{};
        // Events the list cannot deliver, or with a negative offset, are dropped.
        if (events->getEvent(i, event) != kResultOk || event.sampleOffset < 0) continue;
        const auto offset = static_cast<uint32_t>(event.sampleOffset);
        if (event.type == Event::kNoteOnEvent && event.noteOn.pitch >= 0 && event.noteOn.pitch < 128) {
            // Velocity 0..1 is scaled and rounded, e.g. 0.5 gives 63.5, which lround makes 64; the
            // clamp keeps out-of-range values inside 0..127.
            const auto velocity =
                static_cast<uint8_t>(std::clamp(std::lround(event.noteOn.velocity * 127.0f), 0L, 127L));
            // Status 0x90 with the channel masked to 4 bits; only note-on and note-off events are
            // passed on.
            runner_->handleMidi(0x90, static_cast<uint8_t>(event.noteOn.channel & 0x0f),
                                static_cast<uint8_t>(event.noteOn.pitch), velocity, offset);
        } else if (event.type == Event::kNoteOffEvent && event.noteOff.pitch >= 0 &&
                   event.noteOff.pitch < 128) {
            const auto velocity =
                static_cast<uint8_t>(std::clamp(std::lround(event.noteOff.velocity * 127.0f), 0L, 127L));
            runner_->handleMidi(0x80, static_cast<uint8_t>(event.noteOff.channel & 0x0f),
                                static_cast<uint8_t>(event.noteOff.pitch), velocity, offset);
        }
    }
}

void VST3Effect::followContext(const ProcessContext* context) {
    // A host that tells nothing about its transport counts as playing.
    if (context == nullptr) {
        runner_->followTransport(true);
        return;
    }
    // Beat and tempo follow only when both the tempo and the musical-time flags are set.
    runner_->followTransport((context->state & ProcessContext::kPlaying) != 0);
    if ((context->state & ProcessContext::kTempoValid) != 0 &&
        (context->state & ProcessContext::kProjectTimeMusicValid) != 0)
        runner_->followBeatAndTempo(context->projectTimeMusic, context->tempo);
    // The time signature is passed only with a positive numerator and denominator.
    if ((context->state & ProcessContext::kTimeSigValid) != 0 && context->timeSigNumerator > 0 &&
        context->timeSigDenominator > 0)
        runner_->followTimeSignature(static_cast<float>(context->timeSigNumerator),
                                     static_cast<uint32_t>(context->timeSigDenominator));
}

void VST3Effect::writeOutputParameters(IParameterChanges* changes) {
    if (changes == nullptr) return;
    // Each value goes in as one point at offset 0, so there is one reading per host call.
    auto send = [changes](ParamID id, double value) {
        int32 index = 0;
        IParamValueQueue* queue = changes->addParameterData(id, index);
        if (queue != nullptr) queue->addPoint(0, value, index);
    };
    // ids_ lists the parameters, then the meters, then the light at parameters_ + meters_.
    for (int32_t m = 0; m < meters_; ++m)
        send(ids_[static_cast<size_t>(parameters_ + m)], meterValue(m));
    send(ids_[static_cast<size_t>(parameters_ + meters_)], lightValue());
}

// One piece of at most blockSize_ frames; true when the effect's outputs are silent.
bool VST3Effect::processPiece(const ProcessData& data, int32_t offset, int32_t frames, bool silent) {
    const auto channels = static_cast<size_t>(mainInputChannels_);
    // The host may give fewer input buses than declared.
    const AudioBusBuffers* main = data.numInputs > 0 ? &data.inputs[0] : nullptr;
    const AudioBusBuffers* key = keyActive_ && data.numInputs > 1 ? &data.inputs[1] : nullptr;
    // The effect reads main channels then key channels; what the host did not give reads silence.
    for (size_t c = 0; c < channels; ++c) {
        const float* in =
            main != nullptr && main->channelBuffers32 != nullptr && c < static_cast<size_t>(main->numChannels)
                ? main->channelBuffers32[c]
                : nullptr;
        const float* k =
            key != nullptr && key->channelBuffers32 != nullptr && c < static_cast<size_t>(key->numChannels)
                ? key->channelBuffers32[c]
                : nullptr;
        // The pointers are moved by offset so each piece reads its own slice; silence_ is
        // blockSize_ long, which is never shorter than a piece.
        inputPointers_[c] = const_cast<float*>(in != nullptr ? in + offset : silence_.data());
        inputPointers_[channels + c] = const_cast<float*>(k != nullptr ? k + offset : silence_.data());
    }
    const TQEffectRunner::BlockOutcome outcome =
        runner_->processBlock(inputPointers_.data(), outputPointers_.data(), outputChannels_, frames, silent);
    const AudioBusBuffers& out = data.outputs[0];
    // Only min(host channels, outputChannels_) channels are copied; any extra host channels are
    // not written.
    for (size_t c = 0; c < static_cast<size_t>(std::min(out.numChannels, outputChannels_)); ++c)
        if (out.channelBuffers32 != nullptr && out.channelBuffers32[c] != nullptr)
            std::memcpy(out.channelBuffers32[c] + offset, work_[c].data(),
                        sizeof(float) * static_cast<size_t>(frames));
    // Any outcome other than Processed counts as silent output.
    return outcome != TQEffectRunner::BlockOutcome::Processed;
}

tresult PLUGIN_API VST3Effect::process(ProcessData& data) {
    const TQEffectRunner::RenderScope scope(*runner_, false);
    hostInterface_->beginRender();
    // The host's values hold from the start of the call, the first one included.
    applyParameterChanges(data.inputParameterChanges);
    runner_->beginBlocks();
    readEvents(data.inputEvents);
    followContext(data.processContext);

    if (data.numSamples > 0 && data.numOutputs > 0 && data.outputs != nullptr &&
        data.symbolicSampleSize == kSample32) {
        // This is a mask of the main channels, e.g. stereo gives 0b11.
        const uint64 allMain = (uint64{1} << mainInputChannels_) - 1;
        // With no input bus, mainSilent is false, so the effect processes normally.
        const bool mainSilent = data.numInputs > 0 && data.inputs != nullptr &&
                                (data.inputs[0].silenceFlags & allMain) == allMain;
        // An inactive or missing key counts as silent. The key uses the main mask because the key
        // is as wide as the main input.
        const bool keySilent =
            !keyActive_ || data.numInputs < 2 || (data.inputs[1].silenceFlags & allMain) == allMain;
        const bool silent = mainSilent && keySilent;
        bool outputSilent = true;
        int32_t done = 0;
        while (done < data.numSamples) {
            const int32_t piece = std::min(data.numSamples - done, blockSize_);
            // processPiece comes first in the &&, so it runs for every piece even after one piece
            // was loud.
            outputSilent = processPiece(data, done, piece, silent) && outputSilent;
            done += piece;
        }
        // The output is flagged silent only when every piece came out silent.
        data.outputs[0].silenceFlags = outputSilent ? (uint64{1} << outputChannels_) - 1 : 0;
    }
    // Meters are sent even when no audio was rendered.
    writeOutputParameters(data.outputParameterChanges);
    hostInterface_->endRender();
    return kResultOk;
}
