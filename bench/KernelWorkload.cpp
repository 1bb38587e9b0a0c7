/*
 * Builds the benchmark workload: an effect rig at the chosen rate and preset, a looping programme
 * of noise plus a tone for each input, and output buffers. Each processBlock call feeds the next
 * window of that programme to the DSP host.
 */
#include "KernelWorkload.h"

#include <cstdio>

#include "effectrig/Signals.h"
#include "framework/dsp/TQDSPFloatHost.h"
#include "product/effect/VelmoranMCParameters.h"

using namespace VelmoranMC::Testing;

namespace {

// 65536 frames, about 1.37 s at 48 kHz, which processBlock loops over.
constexpr int kProgrammeFrames = 1 << 16;

} // namespace

KernelWorkload::KernelWorkload(int channels, int block, const std::string& preset, bool silent,
                               int oversampling, int rateFactor)
    : channels_(channels), block_(block),
      rig_(channels, static_cast<float>(kSampleRate * rateFactor), block) {
    // A preset that is not found is reported, and the run continues with the defaults.
    if (!preset.empty() && !rig_.loadFactoryPreset(preset))
        std::fprintf(stderr, "no preset %s\n", preset.c_str());
    rig_.setStep(VelmoranMC::kOversampling, oversampling);
    rig_.reset();
    // Noise with a tone at about -10 dBFS: both stages work on it with the heavy preset.
    for (int k = 0; k < 2 * channels; ++k) {
        std::vector<float> x = noise(0.25, kProgrammeFrames, 7 + k);
        const std::vector<float> tone = sine(110.0 * (k + 1), 0.4, kSampleRate, kProgrammeFrames);
        for (int n = 0; n < kProgrammeFrames; ++n)
            x[n] = silent ? 0.0f : x[n] + tone[n];
        audio_.push_back(std::move(x));
    }
    out_.assign(channels, std::vector<float>(block));
    inputs_.resize(2 * channels);
    for (auto& channel : out_)
        outputs_.push_back(channel.data());
}

void KernelWorkload::processBlock() {
    // Wraps to the start when the next block would run past the end: with a block of 4096, 16
    // blocks play and then it restarts.
    if (position_ + block_ > kProgrammeFrames) position_ = 0;
    for (int k = 0; k < 2 * channels_; ++k)
        inputs_[k] = audio_[k].data() + position_;
    rig_.dsp().process(inputs_.data(), outputs_.data(), block_);
    position_ += block_;
}
