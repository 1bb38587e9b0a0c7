/*
 * Hosts one product instance for render tests. It opens the unit, applies a Layout's stream
 * formats and input callbacks, and renders blocks into output buffers it owns. Input arrives from
 * InputSource objects through pullInputSource, and timeline queries are answered from a
 * HostTimeline through the host callbacks. The effect's host is replaced by a NotificationSpy that
 * forwards to the adapter's own host interface, so the spy counts each later notification.
 * DirectPath drives the same effect on the runner alone, with the same order of setup and the same
 * reset at the first block.
 */
#include "audiounit/RenderHost.h"

#include <cmath>
#include <cstring>

#include "adapters/audiounit/AUAdapterHostInterface.h"
#include "framework/runner/TQEffectFactory.h"
#include "framework/runner/TQEffectRunner.h"
#include "framework/runner/TQRunnerHostInterface.h"

namespace {

// The data pointer is the HostTimeline given to hostCallbacks; any out pointer may be null and is
// then skipped.
OSStatus hostBeatAndTempo(void* data, Float64* beat, Float64* tempo) {
    const auto* timeline = static_cast<HostTimeline*>(data);
    if (beat) *beat = timeline->beat;
    if (tempo) *tempo = timeline->tempo;
    return noErr;
}

OSStatus hostMusicalTime(void* data, UInt32* toNextBeat, Float32* numerator, UInt32* denominator,
                         Float64* downBeat) {
    const auto* timeline = static_cast<HostTimeline*>(data);
    // Beats to the next beat and the downbeat are always reported as zero; only the meter comes
    // from the timeline.
    if (toNextBeat) *toNextBeat = 0;
    if (numerator) *numerator = timeline->numerator;
    if (denominator) *denominator = timeline->denominator;
    if (downBeat) *downBeat = 0.0;
    return noErr;
}

OSStatus hostTransport(void* data, Boolean* playing, Boolean* changed, Float64* sample, Boolean* cycling,
                       Float64* cycleStart, Float64* cycleEnd) {
    const auto* timeline = static_cast<HostTimeline*>(data);
    if (playing) *playing = timeline->playing;
    // Only the playing state comes from the timeline; the transport never reports a change, a
    // position or a cycle.
    if (changed) *changed = false;
    if (sample) *sample = 0.0;
    if (cycling) *cycling = false;
    if (cycleStart) *cycleStart = 0.0;
    if (cycleEnd) *cycleEnd = 0.0;
    return noErr;
}

} // namespace

OSStatus pullInputSource(void* refCon, AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp*,
                         UInt32, UInt32 frames, AudioBufferList* ioData) {
    auto* source = static_cast<InputSource*>(refCon);
    // A set failure is returned before any buffer is touched, and the position stays where it was.
    if (source->failure != noErr) return source->failure;
    for (UInt32 c = 0; c < ioData->mNumberBuffers; ++c) {
        auto* data = static_cast<float*>(ioData->mBuffers[c].mData);
        // Channels beyond those the source holds, and frames past the end of a channel, read
        // zeros: a 100-sample channel at position 96 pulled for 8 frames gives 4 samples and then
        // 4 zeros.
        const std::vector<float>* channel = c < source->channels.size() ? &source->channels[c] : nullptr;
        for (UInt32 n = 0; n < frames; ++n) {
            const size_t at = source->position + n;
            data[n] = channel != nullptr && at < channel->size() ? (*channel)[at] : 0.0f;
        }
    }
    // The position moves on by the whole block, even when zeros were handed over.
    source->position += frames;
    // The silence flag is only added; the other flags the unit passed in are kept.
    if (source->silent) *ioActionFlags |= kAudioUnitRenderAction_OutputIsSilence;
    return noErr;
}

HostCallbackInfo hostCallbacks(HostTimeline& timeline, bool withTransport) {
    HostCallbackInfo info{};
    info.hostUserData = &timeline;
    info.beatAndTempoProc = hostBeatAndTempo;
    info.musicalTimeLocationProc = hostMusicalTime;
    // Without transport, transportStateProc stays null from the zeroed struct.
    if (withTransport) info.transportStateProc = hostTransport;
    return info;
}

RenderHost::RenderHost(const Layout& layout) {
    AudioComponent component = productComponent();
    if (component == nullptr) {
        ADD_FAILURE() << "the product's component is not registered";
        return;
    }
    EXPECT_EQ(AudioComponentInstanceNew(component, &unit_), noErr);
    // The property hands back the adapter pointer itself, so its size is the size of a pointer.
    UInt32 size = sizeof adapter_;
    EXPECT_EQ(AudioUnitGetProperty(unit_, AUAdapter::kAdapterObjectProperty, kAudioUnitScope_Global, 0,
                                   &adapter_, &size),
              noErr);
    // The adapter's host interface is read before the effect is detached, so the spy forwards to
    // it; from here on every notification passes the spy.
    spy_ = std::make_unique<NotificationSpy>(effect(), adapter_->getHostInterface());
    effect()->detachHost();
    effect()->attachHost(spy_.get());

    // Formats go in before the callbacks and before initialising, because applyLayout needs an
    // uninitialised unit.
    applyLayout(layout);
    if (layout.connectMain) {
        // Input bus 0 pulls from the member main; bus 1 pulls from key, and only when the layout
        // gives it channels.
        const AURenderCallbackStruct callback{pullInputSource, &main};
        EXPECT_EQ(
            setProperty(unit_, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, callback),
            noErr);
    }
    if (layout.keyChannels > 0) {
        const AURenderCallbackStruct callback{pullInputSource, &key};
        EXPECT_EQ(
            setProperty(unit_, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 1, callback),
            noErr);
    }
    if (layout.initialize) {
        EXPECT_EQ(initialize(), noErr);
    }
}

RenderHost::~RenderHost() {
    // The effect goes with the unit; the spy outlives its last notification.
    if (unit_ != nullptr) AudioComponentInstanceDispose(unit_);
}

void RenderHost::applyLayout(const Layout& layout) {
    EXPECT_EQ(setProperty(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0,
                          floatFormat(layout.mainChannels, layout.sampleRate)),
              noErr);
    EXPECT_EQ(setProperty(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0,
                          floatFormat(layout.outputChannels, layout.sampleRate)),
              noErr);
    if (layout.keyChannels > 0) {
        EXPECT_EQ(setProperty(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 1,
                              floatFormat(layout.keyChannels, layout.sampleRate)),
                  noErr);
    }
    outputChannels_ = layout.outputChannels;
    // outputChannels_ is stored first because setMaximumFrames sizes one buffer per output
    // channel.
    setMaximumFrames(layout.maxFrames);
}

void RenderHost::setMaximumFrames(UInt32 frames) {
    EXPECT_EQ(setProperty(unit_, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, frames),
              noErr);
    // Each buffer holds twice the maximum plus 64 samples (512 frames gives 1088 floats); buffers
    // are reallocated here and never in render.
    output_.assign(outputChannels_, std::vector<float>(frames * 2 + 64, 0.0f));
}

void RenderHost::setHostCallbacks(const HostCallbackInfo& info) {
    EXPECT_EQ(setProperty(unit_, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, info), noErr);
}

void RenderHost::fillOutputs(float value) {
    for (auto& channel : output_)
        std::fill(channel.begin(), channel.end(), value);
}

OSStatus RenderHost::render(UInt32 frames, AudioUnitRenderActionFlags* flagsOut) {
    // The list lives in member storage, so render allocates nothing; the storage has room for the
    // list header plus eight further buffers.
    auto* list = reinterpret_cast<AudioBufferList*>(listStorage_);
    list->mNumberBuffers = outputChannels_;
    for (UInt32 c = 0; c < outputChannels_; ++c)
        list->mBuffers[c] = {1, static_cast<UInt32>(output_[c].size() * sizeof(float)), output_[c].data()};
    AudioTimeStamp timeStamp{};
    // Sample time starts at zero and moves on by frames after every call, whether or not the
    // render failed.
    timeStamp.mSampleTime = sampleTime_;
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRenderActionFlags flags = 0;
    // Flags start cleared on every call, and the unit's flags after rendering are passed out.
    const OSStatus status = AudioUnitRender(unit_, &flags, &timeStamp, 0, frames, list);
    sampleTime_ += frames;
    if (flagsOut) *flagsOut = flags;
    return status;
}

// Direct path -----------------------------------------------------------------------------------

DirectPath::DirectPath(int32_t inputs, int32_t outputs, float sampleRate, int32_t blockSize)
    : runner_(std::make_unique<TQEffectRunner>(TQCreateProductEffect())),
      routing_(std::make_unique<TQRunnerHostInterface>(*runner_, nullptr)), inputs_(inputs),
      zeros_(static_cast<size_t>(blockSize), 0.0f) {
    // The host goes on first, then sample rate and block size, then the channel configuration,
    // then a reset before rendering is allowed.
    TQEffectInterface* effect = runner_->effect();
    effect->attachHost(routing_.get());
    effect->setSampleRateAndBlockSize(blockSize, sampleRate);
    effect->setChannelConfig(inputs, outputs);
    runner_->hostReset();
    runner_->setRenderingPossible(true);
}

DirectPath::~DirectPath() {
    // The explicit reset destroys the runner while routing_ still exists; otherwise member
    // destruction would remove routing_ first.
    runner_->setRenderingPossible(false);
    runner_->effect()->detachHost();
    runner_.reset();
}

void DirectPath::process(const std::vector<const float*>& inputs, const std::vector<float*>& outputs,
                         int32_t frames) {
    // Up to 16 inputs are taken; every slot starts at the zero block of blockSize samples, so
    // missing or null inputs read zeros and inputs past 16 are dropped.
    float* in[16];
    for (int32_t i = 0; i < 16; ++i)
        in[i] = zeros_.data();
    for (size_t i = 0; i < inputs.size() && i < 16; ++i)
        if (inputs[i] != nullptr) in[i] = const_cast<float*>(inputs[i]);
    // The output pointers are copied because processBlock takes a non-const array.
    std::vector<float*> out = outputs;
    // The runner's sequence, as the unit runs it: the first block begins with a reset.
    const TQEffectRunner::RenderScope scope(*runner_);
    // The scope object stays alive across processBlock and ends with this call.
    runner_->processBlock(in, out.data(), static_cast<int32_t>(out.size()), frames, false);
}
