#pragma once

#include <climits>
#include <cstdint>

// Oversampled processing: the kernel runs at 2 or 4 times the host rate between polyphase half-band
// stages (host rate <-> 2x, and 2x <-> 4x for 4x). Both stages are linear-phase FIRs whose centre
// tap is exactly 1/2, so each stage's upsampler passes every other sample through as a delay and
// the total delay is a whole number of host frames.
namespace VelmoranMC::Oversampling {

// Half the length of each stage's impulse response (odd): stage 1 has 2 x 81 + 1 taps, stage 2
// 2 x 15 + 1.
constexpr int32_t kStage1Centre = 81;
constexpr int32_t kStage2Centre = 15;

// 1, 2 or 4; anything else counts as 1.
constexpr int32_t validFactor(int32_t factor) {
    return factor == 2 || factor == 4 ? factor : 1;
}

// The delay the up- and down-sampling add, in host frames. At 4x the two stages add an odd
// number of 2x frames, so the last decimation takes the other phase to round it up to a whole
// host frame.
constexpr int32_t latencyFrames(int32_t factor) {
    if (validFactor(factor) == 2) return kStage1Centre;
    if (validFactor(factor) == 4) return kStage1Centre + (kStage2Centre + 1) / 2;
    return 0;
}

// A stage's impulse response at its higher rate (stage 1 or 2), 2 x centre + 1 taps, DC gain 1;
// the upsampler uses it times 2. The same floats the processing multiplies by.
const float* stageTaps(int32_t stage);
int32_t stageLength(int32_t stage);

// Words of scratch A: the filter histories of `channels` main and key channels, then the work
// lines of one block of up to `frames` host frames at 4x. -1 when it does not fit 32 bits.
constexpr int64_t scratchWords(int64_t channels, int64_t frames) {
    if (channels < 0 || frames < 0 || channels > 64 || frames > (int64_t{1} << 26)) return -1;
    const int64_t words = channels * (8 * kStage1Centre + 8 * kStage2Centre + 8 + 24 * frames);
    return words <= INT32_MAX ? words : -1;
}

// One block through the oversampler, on scratch A (histories kept there between blocks).
class Oversampler {
public:
    Oversampler(void* arena, int32_t channels);

    // Empties every history (as after a reset); withKey false empties only the key channels'.
    void clear(bool keyOnly = false);
    // The main inputs (and the key inputs when withKey) to `factor` x frames in the high lines;
    // highInputs receives 2 x channels pointers, null for the key channels without withKey.
    // Non-finite samples enter as 0.
    void upsample(const float* const* inputs, int32_t frames, int32_t factor, bool withKey,
                  const float** highInputs);
    // Where the kernel writes its `factor` x frames output, one pointer per channel.
    void highOutputs(int32_t frames, int32_t factor, float** outputs);
    // The kernel's output back to the host rate; a null output is skipped (its history is kept).
    void downsample(float* const* outputs, int32_t frames, int32_t factor);

private:
    float* state(int32_t part, int32_t lane) const;
    float* work(int32_t part, int32_t lane, int32_t frames) const;

    float* arena_;
    int32_t channels_;
};

} // namespace VelmoranMC::Oversampling
