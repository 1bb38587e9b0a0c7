#include "tools/velmoranmc/SignalAnalyser.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmoranmc {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The K-weighting pre-filter and high-pass as analogue prototypes, mapped to the sample rate
// with the bilinear transform; at 48 kHz they give the standard's published coefficients.
constexpr double kShelfFrequency = 1681.974450955533;
constexpr double kShelfGainDb = 3.999843853973347;
constexpr double kShelfQ = 0.7071752369554196;
constexpr double kHighPassFrequency = 38.13547087602444;
constexpr double kHighPassQ = 0.5003270373238773;

constexpr double kAbsoluteGate = -70.0;
constexpr double kRelativeGate = -10.0;
constexpr double kLoudnessOffset = -0.691;

double loudnessOf(double meanSquare) {
    if (!(meanSquare > 0)) return -std::numeric_limits<double>::infinity();
    return kLoudnessOffset + 10.0 * std::log10(meanSquare);
}

} // namespace

double toDecibels(double linear) {
    if (!(linear > 0)) return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(linear);
}

SignalAnalyser::SignalAnalyser(double sampleRate, int channels)
    : channels_(std::max(channels, 1)),
      segmentLength_(std::max<int64_t>(1, static_cast<int64_t>(std::llround(sampleRate * 0.1)))),
      shelf_(static_cast<size_t>(channels_)), highPass_(static_cast<size_t>(channels_)) {
    Biquad shelf;
    {
        const double k = std::tan(kPi * kShelfFrequency / sampleRate);
        const double vh = std::pow(10.0, kShelfGainDb / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / kShelfQ + k * k;
        shelf.b0 = (vh + vb * k / kShelfQ + k * k) / a0;
        shelf.b1 = 2.0 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / kShelfQ + k * k) / a0;
        shelf.a1 = 2.0 * (k * k - 1.0) / a0;
        shelf.a2 = (1.0 - k / kShelfQ + k * k) / a0;
    }
    Biquad highPass;
    {
        const double k = std::tan(kPi * kHighPassFrequency / sampleRate);
        const double a0 = 1.0 + k / kHighPassQ + k * k;
        highPass.b0 = 1.0;
        highPass.b1 = -2.0;
        highPass.b2 = 1.0;
        highPass.a1 = 2.0 * (k * k - 1.0) / a0;
        highPass.a2 = (1.0 - k / kHighPassQ + k * k) / a0;
    }
    std::fill(shelf_.begin(), shelf_.end(), shelf);
    std::fill(highPass_.begin(), highPass_.end(), highPass);
}

void SignalAnalyser::add(const float* const* channels, int32_t frames) {
    for (int32_t n = 0; n < frames; ++n) {
        double sum = 0;
        for (int c = 0; c < channels_; ++c) {
            double x = channels[c][n];
            if (!std::isfinite(x)) {
                x = 0.0;
                ++nonFinite_;
            }
            const double magnitude = std::fabs(x);
            if (magnitude > peak_) peak_ = magnitude;
            if (magnitude > 1.0) ++clipped_;
            const double weighted =
                highPass_[static_cast<size_t>(c)].run(shelf_[static_cast<size_t>(c)].run(x));
            sum += weighted * weighted;
        }
        currentSum_ += sum;
        if (++currentFrames_ == segmentLength_) {
            segments_.push_back(currentSum_);
            currentSum_ = 0;
            currentFrames_ = 0;
        }
    }
}

double SignalAnalyser::integratedLoudness() const {
    const size_t count = segments_.size();
    if (count < 4) {
        double total = currentSum_;
        for (double segment : segments_)
            total += segment;
        const int64_t frames = static_cast<int64_t>(count) * segmentLength_ + currentFrames_;
        if (frames == 0) return -std::numeric_limits<double>::infinity();
        return loudnessOf(total / static_cast<double>(frames));
    }
    const double blockFrames = 4.0 * static_cast<double>(segmentLength_);
    std::vector<double> blocks;
    blocks.reserve(count - 3);
    for (size_t j = 0; j + 3 < count; ++j)
        blocks.push_back((segments_[j] + segments_[j + 1] + segments_[j + 2] + segments_[j + 3]) /
                         blockFrames);

    double sum = 0;
    size_t kept = 0;
    for (double block : blocks)
        if (loudnessOf(block) > kAbsoluteGate) {
            sum += block;
            ++kept;
        }
    if (kept == 0) return -std::numeric_limits<double>::infinity();
    const double relativeGate = loudnessOf(sum / static_cast<double>(kept)) + kRelativeGate;
    sum = 0;
    kept = 0;
    for (double block : blocks) {
        const double loudness = loudnessOf(block);
        if (loudness > kAbsoluteGate && loudness > relativeGate) {
            sum += block;
            ++kept;
        }
    }
    if (kept == 0) return -std::numeric_limits<double>::infinity();
    return loudnessOf(sum / static_cast<double>(kept));
}

} // namespace velmoranmc
