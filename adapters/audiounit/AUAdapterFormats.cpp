/*
 * Brings the effect in line with the unit's life cycle and stream formats. Initialize hands the
 * effect its sample rate, block size and channel counts from the buses, builds the channel maps
 * and names the output buses, and only then lets the runner render. Cleanup stops rendering before
 * the base class cleans up. ChangeStreamFormat and SetMaxFramesPerSlice keep the effect's rate and
 * block size equal to what the host sets. Reset clears the runner and the last render time.
 */
#include "adapters/audiounit/AUAdapter.h"
#include "sdk/audiounit/base/AUStatus.h"

namespace {

// The rates the circuit model is made for; its filters and time constants are meaningless far
// outside them.
constexpr Float64 kMinSampleRate = 8000.0;
constexpr Float64 kMaxSampleRate = 768000.0;

} // namespace

OSStatus AUAdapter::Initialize() {
    const UInt32 flags = effect_->getFeatureFlags();
    AUOutputElement* firstOutput = GetOutput(0);
    if (firstOutput == nullptr) AUThrowStatus(kAudioUnitErr_InvalidElement);
    // The rate is read from the first output before the branch, because effects and generators
    // both run at that rate.
    const auto sampleRate = static_cast<float>(firstOutput->GetStreamFormat().mSampleRate);

    if ((flags & kTQFeatureGenerator) == 0) {
        // The base class initializes first; if it fails, the effect is left as it was.
        const OSStatus status = AUMIDIEffectBase::Initialize();
        if (status != noErr) return status;
        effect_->setSampleRateAndBlockSize(static_cast<int32_t>(GetMaxFramesPerSlice()), sampleRate);
        AUInputElement* input = GetInput(0);
        if (input == nullptr) AUThrowStatus(kAudioUnitErr_InvalidElement);
        effect_->setChannelConfig(static_cast<int32_t>(input->NumberChannels()),
                                  static_cast<int32_t>(firstOutput->NumberChannels()));
        // Six-channel buses carry their channels in a different order than the effect.
        static constexpr int32_t kSixChannelOrder[kMaxChannelsPerBus] = {0, 1, 4, 5, 2, 3, 6, 7};
        for (int32_t k = 0; k < kMaxChannelsPerBus; ++k) {
            // With six channels, entry k holds kSixChannelOrder[k], so entry 2 holds 4 and entry 4
            // holds 2; any other channel count maps each entry to itself.
            inputChannelMap_[k] = input->NumberChannels() == 6 ? kSixChannelOrder[k] : k;
            outputChannelMap_[k] = firstOutput->NumberChannels() == 6 ? kSixChannelOrder[k] : k;
        }
    } else {
        effect_->setSampleRateAndBlockSize(static_cast<int32_t>(GetMaxFramesPerSlice()), sampleRate);
        // A generator has no input bus, so it gets zero inputs and two outputs whatever the
        // output's channel count.
        effect_->setChannelConfig(0, 2);
    }

    const int32_t buses = effect_->getNumOutputBuses();
    for (int32_t bus = 0; bus < buses; ++bus) {
        AUOutputElement* output = GetOutput(static_cast<AudioUnitElement>(bus));
        if (output == nullptr) AUThrowStatus(kAudioUnitErr_InvalidElement);
        // The buffer is zeroed and 31 is given as the limit, so the name stays terminated even if
        // the effect fills it.
        char name[32] = {};
        effect_->getOutputBusName(bus, name, 31);
        CFStringRef busName = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
        output->SetName(busName);
        // SetName receives null when the conversion fails; otherwise the local reference is
        // released after the call.
        if (busName != nullptr) CFRelease(busName);
    }
    // Only effects are reset here, after the buses are named; a generator's runner is not reset by
    // Initialize.
    if ((flags & kTQFeatureGenerator) == 0) Reset(kAudioUnitScope_Global, 0);
    // From here on the host may render at any time.
    runner_->setRenderingPossible(true);
    return noErr;
}

void AUAdapter::Cleanup() {
    // Rendering is switched off before the base class cleans up, so no render starts while the
    // unit is being taken down.
    runner_->setRenderingPossible(false);
    AUMIDIEffectBase::Cleanup();
}

OSStatus AUAdapter::Reset(AudioUnitScope, AudioUnitElement) {
    runner_->hostReset();
    SetLastRenderSampleTime(-1.0);
    return noErr;
}

Float64 AUAdapter::GetLatency() {
    AUOutputElement* output = GetOutput(0);
    const Float64 sampleRate = output != nullptr ? output->GetStreamFormat().mSampleRate : 0.0;
    // A missing output or a zero, negative or NaN rate gives a latency of 0 instead of a division
    // by it; for example, 64 samples at 48000 Hz gives about 1.33 ms.
    if (!(sampleRate > 0.0)) return 0.0;
    return static_cast<Float64>(effect_->getLatencySamples()) / sampleRate;
}

OSStatus AUAdapter::ChangeStreamFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                                       const AudioStreamBasicDescription& inPrevFormat,
                                       const AudioStreamBasicDescription& inNewFormat) {
    // One 32-bit float channel per buffer, at an audio sample rate.
    const AudioStreamBasicDescription& format = inNewFormat;
    // The format is rejected if it is not non-interleaved float linear PCM, if it is not 4 bytes
    // per frame, or if it has zero channels or more than kMaxChannelsPerBus. It is also rejected
    // if the rate is outside 8 kHz to 768 kHz, and the negated range test catches NaN too.
    if (format.mFormatID != kAudioFormatLinearPCM ||
        (format.mFormatFlags & kAudioFormatFlagIsNonInterleaved) == 0 ||
        (format.mFormatFlags & kAudioFormatFlagIsFloat) == 0 || format.mBytesPerFrame != 4 ||
        format.mChannelsPerFrame == 0 || format.mChannelsPerFrame > static_cast<UInt32>(kMaxChannelsPerBus) ||
        !(format.mSampleRate >= kMinSampleRate && format.mSampleRate <= kMaxSampleRate))
        return kAudioUnitErr_FormatNotSupported;
    const auto sampleRate = static_cast<float>(format.mSampleRate);
    // Only a changed rate is passed on, with the current block size kept; this happens before the
    // base class stores the format.
    if (sampleRate != effect_->getSampleRate())
        effect_->setSampleRateAndBlockSize(effect_->getBlockSize(), sampleRate);
    return AUMIDIEffectBase::ChangeStreamFormat(inScope, inElement, inPrevFormat, inNewFormat);
}

OSStatus AUAdapter::SetMaxFramesPerSlice(UInt32 nFrames) {
    // The effect gets the new block size, at its current rate, before the base class records it.
    effect_->setSampleRateAndBlockSize(static_cast<int32_t>(nFrames), effect_->getSampleRate());
    return AUMIDIEffectBase::SetMaxFramesPerSlice(nFrames);
}
