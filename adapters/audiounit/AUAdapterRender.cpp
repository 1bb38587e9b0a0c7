/*
 * Renders one block per host time stamp and hands each output bus its share. RenderBus runs Render
 * once for a new sample time. Render polls the transport and tempo, pulls the main and key inputs,
 * and gives the runner one output buffer per bus channel. Every pull of a bus, including later
 * buses at the same time stamp, then copies from those buffers into the host's list.
 * ReallocateBuffers must size the buffers first, since processInputs skips any block they cannot
 * hold. The timer side reads renderSampleTime_, written on each render, to tell whether the host
 * is still rendering.
 */
#include <cstring>
#include <limits>
#include <new>

#include "adapters/audiounit/AUAdapter.h"
#include "adapters/audiounit/AUAdapterRouting.h"
#include "framework/platform/TQPlatform.h"

// The render path and the host-time polling, around the runner's per-block sequence. Everything the
// render thread touches is allocated in ReallocateBuffers; Render itself allocates nothing and takes
// no lock.

namespace {

constexpr AudioUnitRenderActionFlags kSilence = kAudioUnitRenderAction_OutputIsSilence;

} // namespace

// Channels per bus: the channel count of output element 0, capped at kMaxChannelsPerBus, or 0 when
// that element is missing. Every bus is laid out with this one stride.
int32_t AUAdapter::busStride() {
    AUOutputElement* output = GetOutput(0);
    const auto channels = output != nullptr ? static_cast<int32_t>(output->NumberChannels()) : 0;
    return channels < kMaxChannelsPerBus ? channels : kMaxChannelsPerBus;
}

// The smaller of the effect's output buses and the host's output elements, never negative: an
// effect with 3 buses on a unit exposing 2 output elements renders 2.
int32_t AUAdapter::renderedBusCount() {
    const int32_t effectBuses = effect_->getNumOutputBuses();
    AUScope* outputs = GetScope(kAudioUnitScope_Output);
    const auto elements = outputs != nullptr ? static_cast<int32_t>(outputs->GetNumberOfElements()) : 0;
    const int32_t buses = effectBuses < elements ? effectBuses : elements;
    return buses > 0 ? buses : 0;
}

OSStatus AUAdapter::ReallocateBuffers() {
    const int32_t blockSize = effect_->getBlockSize();
    const auto maxFrames = static_cast<int32_t>(GetMaxFramesPerSlice());
    // Buffers hold the larger of the effect's block and the host's slice, for example 1156 frames
    // for a 512-frame block and a 1156-frame slice.
    const int32_t frames = blockSize > maxFrames ? blockSize : maxFrames;
    const int64_t wanted = static_cast<int64_t>(busStride()) * renderedBusCount();
    // One buffer per channel of every rendered bus, capped at kMaxBusBuffers: 2 channels on 3
    // buses need 6.
    const auto busBuffers = static_cast<int32_t>(wanted < kMaxBusBuffers ? wanted : kMaxBusBuffers);

    // Grows with the block and with the channel or bus count; never shrinks.
    if (frames > allocatedFrames_ || busBuffers > allocatedBusBuffers_) {
        // Each axis keeps the larger of its old and new values, so buffers for an earlier larger
        // bus or channel count stay allocated.
        const int32_t size = frames > allocatedFrames_ ? frames : allocatedFrames_;
        const int32_t count = busBuffers > allocatedBusBuffers_ ? busBuffers : allocatedBusBuffers_;
        const auto floats = static_cast<size_t>(size > 0 ? size : 1);
        // Every replacement is allocated with nothrow before any member changes. A failed
        // allocation therefore returns kAudio_MemFullError with the previous buffers and sizes
        // still in place.
        std::unique_ptr<float[]> silence(new (std::nothrow) float[floats]());
        std::unique_ptr<float[]> spare(new (std::nothrow) float[floats]());
        std::unique_ptr<float[]> fresh[kMaxBusBuffers];
        bool complete = silence != nullptr && spare != nullptr;
        for (int32_t i = 0; i < count && complete; ++i) {
            fresh[i].reset(new (std::nothrow) float[floats]());
            complete = fresh[i] != nullptr;
        }
        if (!complete) return kAudio_MemFullError;
        silence_ = std::move(silence);
        spare_ = std::move(spare);
        for (int32_t i = 0; i < count; ++i)
            busBuffers_[i] = std::move(fresh[i]);
        allocatedFrames_ = size;
        allocatedBusBuffers_ = count;
    }
    // The base class's reallocation runs only once these buffers are in place.
    return AUMIDIEffectBase::ReallocateBuffers();
}

OSStatus AUAdapter::RenderBus(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                              UInt32 inBusNumber, UInt32 inNumberFrames) {
    // The host pulls each output bus separately at the same time stamp. Only the first pull for a
    // new sample time renders; later pulls copy what that render left. Pulls of bus 0 and bus 1 at
    // sample 1024 render once.
    if (inTimeStamp.mSampleTime != GetLastRenderSampleTime()) {
        // An empty block covers no time: a block at the same time stamp still renders.
        if (inNumberFrames > 0) SetLastRenderSampleTime(inTimeStamp.mSampleTime);
        const OSStatus status = Render(ioActionFlags, inTimeStamp, inNumberFrames);
        // A failed render returns before any copy, so no bus is filled from this block.
        if (status != noErr) return status;
    }
    return copyBusToOutput(inBusNumber, inNumberFrames);
}

OSStatus AUAdapter::copyBusToOutput(UInt32 bus, UInt32 frames) {
    AUOutputElement* output = GetOutput(bus);
    if (output == nullptr) return kAudioUnitErr_InvalidElement;
    // Frames beyond the buffers cannot have been rendered: the host then hears silence.
    const bool rendered = allocatedFrames_ >= 0 && frames <= static_cast<UInt32>(allocatedFrames_);
    float* buffers[kMaxBusBuffers];
    // With too many frames every pointer is null, so copyBusToHost writes zeros into every host
    // buffer.
    for (int32_t i = 0; i < kMaxBusBuffers; ++i)
        buffers[i] = rendered && i < allocatedBusBuffers_ ? busBuffers_[i].get() : nullptr;
    // Only bus 0 uses the output channel map; other buses copy channel for channel.
    AUAdapterRouting::copyBusToHost(buffers, allocatedBusBuffers_, busStride(), static_cast<int32_t>(bus),
                                    bus == 0 ? outputChannelMap_ : nullptr, output->GetBufferList(), frames);
    return noErr;
}

// Fills outputs bus by bus, slot b × stride + k. With 2 buses of stride 2 it fills slots 0 to 3.
// It fails at the first slot beyond the allocated or capped buffers, leaving earlier slots filled.
bool AUAdapter::gatherBusOutputs(float** outputs, int32_t buses, int32_t stride) const {
    for (int32_t b = 0; b < buses; ++b) {
        for (int32_t k = 0; k < stride; ++k) {
            const int32_t i = b * stride + k;
            if (i >= kMaxBusBuffers || i >= allocatedBusBuffers_ || busBuffers_[i] == nullptr) return false;
            outputs[i] = busBuffers_[i].get();
        }
    }
    return true;
}

// A failed query either leaves the runner's transport unchanged or, with treatFailureAsPlaying, is
// passed on as playing. A successful query passes the host's playing state.
void AUAdapter::followHostTransport(bool treatFailureAsPlaying) {
    Boolean playing = false;
    const OSStatus status = CallHostTransportState(&playing, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (status != noErr && !treatFailureAsPlaying) return;
    runner_->followTransport(status != noErr || playing);
}

OSStatus AUAdapter::Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                           UInt32 inNumberFrames) {
    // The scope object lives until Render returns, around polling, pulling and processing alike.
    const TQEffectRunner::RenderScope renderScope(*runner_);
    renderTimeStamp_ = inTimeStamp;
    // This atomic sample time is what renderTimeAdvanced compares on the timer side.
    renderSampleTime_.store(inTimeStamp.mSampleTime);

    // A host that tells nothing about its transport counts as playing.
    followHostTransport(true);
    pollHostTime();

    PulledInputs pulled;
    const OSStatus status =
        pullInputs(ioActionFlags, inTimeStamp, inNumberFrames, effect_->getFeatureFlags(), pulled);
    if (status != noErr) return status;
    // The flag follows the pulled sources before processing; a refused block may set it again in
    // processInputs.
    if (pulled.silent)
        ioActionFlags |= kSilence;
    else
        ioActionFlags &= ~kSilence;
    return processInputs(pulled, static_cast<int32_t>(inNumberFrames), ioActionFlags);
}

OSStatus AUAdapter::pullInputs(AudioUnitRenderActionFlags actionFlags, const AudioTimeStamp& timeStamp,
                               UInt32 frames, uint32_t features, PulledInputs& pulled) {
    const bool generator = (features & kTQFeatureGenerator) != 0;
    const bool keyInput = (features & kTQFeatureKeyInput) != 0;
    AUInputElement* input = GetInput(0);
    const bool inputConnected = input != nullptr && input->IsActive();
    // A generator needs no input; any other effect without an active input element 0 fails the
    // render.
    if (!inputConnected && !generator) return kAudioUnitErr_NoConnection;

    // Only the sources say whether their audio is silent.
    if (inputConnected && (!generator || keyInput)) {
        AudioUnitRenderActionFlags mainFlags = actionFlags & ~kSilence;
        const OSStatus status = input->PullInput(mainFlags, timeStamp, 0, frames);
        if (status == noErr) {
            pulled.main = &input->GetBufferList();
            // Silence is reported only when the source marked its audio silent and the effect does
            // not ask to process silence.
            pulled.silent = (mainFlags & kSilence) != 0 && (features & kTQFeatureProcessSilence) == 0;
        } else if (!generator) {
            return status;
        }
    }

    AUOutputElement* output = GetOutput(0);
    if (output == nullptr) return kAudioUnitErr_InvalidElement;
    // In place only where the lists match: each output channel then takes its input's buffer.
    if (ProcessesInPlace() && !generator && pulled.main != nullptr &&
        pulled.main->mNumberBuffers == output->NumberBuffers()) {
        // input is non-null here, because pulled.main is only ever set from it.
        const OSStatus status = UseInputBuffersForOutput(*input, *output);
        if (status != noErr) return status;
    }

    // The key comes from input element 1, and only non-generators read it.
    AUInputElement* key = keyInput && !generator ? GetInput(1) : nullptr;
    if (key != nullptr && key->IsActive()) {
        AudioUnitRenderActionFlags keyFlags = actionFlags & ~kSilence;
        const OSStatus status = key->PullInput(keyFlags, timeStamp, 1, frames);
        if (status != noErr) return status;
        pulled.key = &key->GetBufferList();
        // A block stays silent only when both main and key are silent.
        pulled.silent = pulled.silent && (keyFlags & kSilence) != 0;
    }
    return noErr;
}

OSStatus AUAdapter::processInputs(const PulledInputs& pulled, int32_t frames,
                                  AudioUnitRenderActionFlags& actionFlags) {
    const int32_t buses = renderedBusCount();
    const int32_t stride = busStride();
    float* inputs[AUAdapterRouting::kInputPointers];
    float* outputs[kMaxBusBuffers] = {};
    // A block longer than the buffers, or a missing bus buffer, makes the runner skip the block
    // rather than write past the buffers. Render still answers noErr.
    const bool allocated = silence_ != nullptr && spare_ != nullptr && frames <= allocatedFrames_ &&
                           gatherBusOutputs(outputs, buses, stride);
    if (!allocated) {
        runner_->skipBlock();
        return noErr;
    }
    int32_t outputCount = buses * stride;
    if (outputCount > kMaxBusBuffers) outputCount = kMaxBusBuffers;

    // Unrouted input pointers read silence_, so the effect is never handed a null input.
    AUAdapterRouting::routeInputs(pulled.main, pulled.key, inputChannelMap_, silence_.get(), inputs);
    // A block the effect refused is silence for the host.
    const TQEffectRunner::BlockOutcome outcome =
        runner_->processBlock(inputs, outputs, outputCount, frames, pulled.silent);
    if (outcome == TQEffectRunner::BlockOutcome::Refused) actionFlags |= kSilence;
#ifdef VMC_BROKEN_RENDER
    // A build broken on purpose, for the validator's own test: a NaN and an allocation in every
    // processed block.
    if (outcome == TQEffectRunner::BlockOutcome::Processed && frames > 0) {
        outputs[0][frames - 1] = std::numeric_limits<float>::quiet_NaN();
        float* volatile allocation = new float[1];
        delete[] allocation;
    }
#endif
    return noErr;
}

// True when a block has rendered since the previous tick. The timer keeps its own copy of the last
// sample time seen and updates it here.
bool AUAdapter::renderTimeAdvanced() {
    const Float64 rendered = renderSampleTime_.load();
    if (rendered == timerTimeStamp_.mSampleTime) return false;
    timerTimeStamp_.mSampleTime = rendered;
    return true;
}

void AUAdapter::timerFired() {
    announceLatencyChange();
    // Each tick announces latency first. Until the first render it only reports the block as
    // processed.
    if (runner_->firstRenderPending()) {
        effect_->blockProcessed();
        return;
    }
    // Between blocks the transport follows the host only on a successful query. The host flag is
    // set when no block rendered since the last tick.
    followHostTransport(false);
    effect_->setHostFlag(!renderTimeAdvanced());
    pollHostTime();
    effect_->blockProcessed();
}

// The latency follows a setting that may change on any thread; listeners hear of it here, on the
// main thread.
void AUAdapter::announceLatencyChange() {
    const int32_t latency = effect_->getLatencySamples();
    // Comparing against announcedLatency_ sends one notification per change, not one per tick.
    if (latency == announcedLatency_) return;
    announcedLatency_ = latency;
    PropertyChanged(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0);
}

// Each host query stands alone: a failing one leaves that part of the runner's musical time as it
// was.
void AUAdapter::pollHostTime() {
    Float64 beat = 0.0;
    Float64 tempo = 0.0;
    if (CallHostBeatAndTempo(&beat, &tempo) == noErr) {
        runner_->followBeatAndTempo(beat, tempo);
    }
    Float32 numerator = 0.0f;
    UInt32 denominator = 0;
    if (CallHostMusicalTimeLocation(nullptr, &numerator, &denominator, nullptr) == noErr)
        runner_->followTimeSignature(numerator, denominator);
}
