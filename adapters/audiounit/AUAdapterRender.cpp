#include <cstring>

#include "adapters/audiounit/AUAdapter.h"
#include "framework/dsp/TQDSPFloatHost.h"

// The render path and the host-time polling. What the host hears is filled in by the
// processing path; until then each block is passed on as silence once the effect has seen
// its first render.

OSStatus AUAdapter::ReallocateBuffers() {
    return AUMIDIEffectBase::ReallocateBuffers();
}

OSStatus AUAdapter::RenderBus(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                              UInt32 inBusNumber, UInt32 inNumberFrames) {
    if (inTimeStamp.mSampleTime != GetLastRenderSampleTime()) {
        SetLastRenderSampleTime(inTimeStamp.mSampleTime);
        const OSStatus status = Render(ioActionFlags, inTimeStamp, inNumberFrames);
        if (status != noErr) return status;
    }
    return copyBusToOutput(inBusNumber, inNumberFrames);
}

OSStatus AUAdapter::Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                           UInt32 inNumberFrames) {
    (void)inNumberFrames;
    renderTimeStamp_ = inTimeStamp;
    if (firstRenderPending_) {
        effect_->reset();
        firstRenderPending_ = false;
    }
    ioActionFlags |= kAudioUnitRenderAction_OutputIsSilence;
    return noErr;
}

OSStatus AUAdapter::copyBusToOutput(UInt32 bus, UInt32 frames) {
    AUOutputElement* output = GetOutput(bus);
    if (output == nullptr) return kAudioUnitErr_InvalidElement;
    AudioBufferList& list = output->GetBufferList();
    const size_t bytes = static_cast<size_t>(frames) * output->GetStreamFormat().mBytesPerFrame;
    for (UInt32 i = 0; i < list.mNumberBuffers; ++i)
        if (list.mBuffers[i].mData != nullptr) std::memset(list.mBuffers[i].mData, 0, bytes);
    return noErr;
}

bool AUAdapter::renderTimeAdvanced() {
    if (renderTimeStamp_.mSampleTime == timerTimeStamp_.mSampleTime) return false;
    timerTimeStamp_ = renderTimeStamp_;
    return true;
}

void AUAdapter::processDirect(float** inputs, float** outputs, int32_t frames) {
    effect_->process(inputs, outputs, frames);
    effect_->blockProcessed();
}

void AUAdapter::processThroughDSPHost(float** inputs, float** outputs, int32_t frames) {
    dspHost_->process(inputs, outputs, frames);
    effect_->blockProcessed();
}

void AUAdapter::timerFired() {
    if (firstRenderPending_) {
        effect_->blockProcessed();
        return;
    }
    Boolean playing = false;
    if (CallHostTransportState(&playing, nullptr, nullptr, nullptr, nullptr, nullptr) == noErr) {
        if (playing && !transportPlaying_) {
            effect_->transportStarted();
            transportPlaying_ = true;
        } else if (!playing && transportPlaying_) {
            effect_->transportStopped();
            transportPlaying_ = false;
        }
    }
    effect_->setHostFlag(!renderTimeAdvanced());
    pollHostTime();
    effect_->blockProcessed();
}

void AUAdapter::pollHostTime() {
    Float64 beat = 0.0;
    Float64 tempo = 0.0;
    if (CallHostBeatAndTempo(&beat, &tempo) == noErr) {
        if (beat != lastBeatPosition_) {
            effect_->setBeatPosition(beat);
            lastBeatPosition_ = beat;
        }
        if (tempo != lastTempo_) {
            effect_->setTempo(static_cast<float>(tempo));
            lastTempo_ = tempo;
        }
    }
    Float32 numerator = 0.0f;
    UInt32 denominator = 0;
    if (CallHostMusicalTimeLocation(nullptr, &numerator, &denominator, nullptr) == noErr &&
        (numerator != lastTimeSigNumerator_ || denominator != lastTimeSigDenominator_)) {
        // Truncated toward zero, clamped so that any host value converts.
        const float clamped = numerator >= -2147483520.0f && numerator <= 2147483520.0f ? numerator : 0.0f;
        effect_->setTimeSignature(static_cast<int32_t>(clamped), static_cast<int32_t>(denominator));
        lastTimeSigNumerator_ = numerator;
        lastTimeSigDenominator_ = denominator;
    }
}
