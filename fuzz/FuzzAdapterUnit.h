#pragma once

#include <cstdint>

#include "sdk/audiounit/AudioUnit.h"

// An instance of the Audio Unit adapter with the product, registered in this process (no bundle),
// set to stereo at 48 kHz and initialised; its input is a quiet sine.
class FuzzAdapterUnit {
public:
    static constexpr UInt32 kMaxFrames = 256;

    FuzzAdapterUnit();
    ~FuzzAdapterUnit();
    FuzzAdapterUnit(const FuzzAdapterUnit&) = delete;
    FuzzAdapterUnit& operator=(const FuzzAdapterUnit&) = delete;

    AudioUnit unit() const { return unit_; }
    // Renders a block and aborts when the output holds NaN or infinity.
    void render(UInt32 frames);

private:
    static OSStatus feed(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32,
                         UInt32 frames, AudioBufferList* data);

    AudioUnit unit_ = nullptr;
    double sampleTime_ = 0;
    float input_[kMaxFrames] = {};
    float left_[kMaxFrames] = {}, right_[kMaxFrames] = {};
};
