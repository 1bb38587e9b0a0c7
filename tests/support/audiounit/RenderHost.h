#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "adapters/audiounit/AUAdapter.h"
#include "audiounit/ProductUnit.h"
#include "framework/effect/TQDefaultHostInterface.h"
#include "framework/runner/TQEffectRunner.h"
#include "framework/runner/TQRunnerHostInterface.h"
#include "sdk/audiounit/AudioUnit.h"

// Audio that the host hands to one input bus, block after block.
struct InputSource {
    std::vector<std::vector<float>> channels; // the whole signal of each channel
    size_t position = 0;
    bool silent = false; // marks every block it hands over as silent
    OSStatus failure = noErr;
};
OSStatus pullInputSource(void* refCon, AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp*,
                         UInt32, UInt32 frames, AudioBufferList* ioData);

// What the host tells about its timeline through the host callbacks.
struct HostTimeline {
    Boolean playing = true;
    Float64 beat = 0.0;
    Float64 tempo = 120.0;
    Float32 numerator = 4.0f;
    UInt32 denominator = 4;
};
// All three callbacks, or all but the transport state.
HostCallbackInfo hostCallbacks(HostTimeline& timeline, bool withTransport = true);

// Counts the effect's notifications (by code) on their way to the adapter's host interface.
class NotificationSpy : public TQDefaultHostInterface {
public:
    static constexpr int32_t kCodes = 18;
    NotificationSpy(TQEffectInterface* effect, TQHostInterface* adapterHost)
        : TQDefaultHostInterface(effect, adapterHost) {}
    void NotifyDsp(int32_t code, int32_t index, int32_t a, int32_t b, int32_t c) override {
        if (code >= 0 && code < kCodes) counts_[static_cast<size_t>(code)].fetch_add(1);
        TQDefaultHostInterface::NotifyDsp(code, index, a, b, c);
    }
    int count(int32_t code) const { return counts_[static_cast<size_t>(code)].load(); }
    void clear() {
        for (auto& c : counts_)
            c.store(0);
    }

private:
    std::array<std::atomic<int>, kCodes> counts_{};
};

struct Layout {
    UInt32 mainChannels = 2;
    UInt32 outputChannels = 2;
    UInt32 keyChannels = 0; // 0: the key bus stays unconnected
    UInt32 maxFrames = 512;
    Float64 sampleRate = 48000.0;
    bool connectMain = true;
    bool initialize = true;
};

// One instance of the product with a host around it: formats, input callbacks, output buffers.
// Every later notification of the effect passes the spy.
class RenderHost {
public:
    explicit RenderHost(const Layout& layout = {});
    ~RenderHost();
    RenderHost(const RenderHost&) = delete;
    RenderHost& operator=(const RenderHost&) = delete;

    // Sets the formats of the layout; the unit must not be initialised.
    void applyLayout(const Layout& layout);
    OSStatus initialize() { return AudioUnitInitialize(unit_); }
    // Allowed while initialised; the output buffers grow along.
    void setMaximumFrames(UInt32 frames);
    void setHostCallbacks(const HostCallbackInfo& info);
    // Renders the next block into the output buffers; the time stamp moves on by `frames`.
    // Allocates nothing.
    OSStatus render(UInt32 frames, AudioUnitRenderActionFlags* flagsOut = nullptr);
    // Output channel c of the last block.
    const float* out(size_t c) const { return output_[c].data(); }
    void fillOutputs(float value);

    AudioUnit unit() const { return unit_; }
    AUAdapter* adapter() const { return adapter_; }
    TQEffectInterface* effect() const { return adapter_->getEffect(); }
    NotificationSpy& spy() { return *spy_; }

    InputSource main;
    InputSource key;

private:
    AudioUnit unit_ = nullptr;
    AUAdapter* adapter_ = nullptr;
    std::unique_ptr<NotificationSpy> spy_;
    std::vector<std::vector<float>> output_;
    UInt32 outputChannels_ = 0;
    alignas(AudioBufferList) std::byte listStorage_[sizeof(AudioBufferList) + 8 * sizeof(AudioBuffer)]{};
    Float64 sampleTime_ = 0.0;
};

// The same effect on the format-neutral runner alone, with no Audio Unit around it.
class DirectPath {
public:
    DirectPath(int32_t inputs, int32_t outputs, float sampleRate, int32_t blockSize);
    ~DirectPath();
    TQEffectInterface& effect() { return *runner_->effect(); }
    // Inputs: main channels then key channels (missing ones read zeros). The first block
    // begins with a reset, as in the unit.
    void process(const std::vector<const float*>& inputs, const std::vector<float*>& outputs, int32_t frames);

private:
    std::unique_ptr<TQEffectRunner> runner_;
    std::unique_ptr<TQRunnerHostInterface> routing_;
    int32_t inputs_;
    std::vector<float> zeros_;
};
