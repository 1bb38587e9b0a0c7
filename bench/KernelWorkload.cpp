#include "KernelWorkload.h"

#include "Signals.h"
#include "product/dsp/VelmoranMCProcess.h"

using namespace VelmoranMC::Testing;

namespace {

constexpr int kProgrammeFrames = 1 << 16;

KernelSettings settingsFor(int channels, int block, bool compressing) {
    KernelSettings s;
    s.channels = channels;
    s.blockSize = block;
    s.period = 2400; // 50 ms at 48 kHz
    if (compressing) {
        s.opticalThreshold = 16;
        s.discreteThreshold = 12;
        s.ratio = 3;
        s.recover = 5;
        s.sidechainIn = true;
        s.transformer = 1;
    } else {
        s.opticalThreshold = 0;
        s.discreteThreshold = 0;
    }
    return s;
}

} // namespace

KernelWorkload::KernelWorkload(int channels, int block, bool compressing)
    : channels_(channels), block_(block), context_(settingsFor(channels, block, compressing)) {
    for (int k = 0; k < 2 * channels; ++k) {
        std::vector<float> x = noise(0.25, kProgrammeFrames, 7 + k);
        const std::vector<float> tone = sine(110.0 * (k + 1), 0.4, kSampleRate, kProgrammeFrames);
        for (int n = 0; n < kProgrammeFrames; ++n)
            x[n] += tone[n];
        audio_.push_back(std::move(x));
    }
    out_.assign(channels, std::vector<float>(block));
    inputs_.resize(2 * channels);
    for (auto& channel : out_)
        outputs_.push_back(channel.data());
}

void KernelWorkload::processBlock() {
    if (position_ + block_ > kProgrammeFrames) position_ = 0;
    for (int k = 0; k < 2 * channels_; ++k)
        inputs_[k] = audio_[k].data() + position_;
    VelmoranMC::processCallback(context_.context(), inputs_.data(), outputs_.data(), block_);
    position_ += block_;
}
