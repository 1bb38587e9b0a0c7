#pragma once

#include <cstdint>
#include <vector>

namespace velmoranmc {

// Peak, clipped samples and loudness of a signal fed block by block.
//
// Loudness is the K-weighted, gated integrated loudness of the broadcast loudness standard, in
// LUFS: each channel passes a high shelf (+4 dB above about 1.7 kHz) and a high-pass at about
// 38 Hz; mean squares are summed over the channels (weight 1) in 400 ms blocks that overlap by
// 75 %; blocks below -70 LUFS are dropped, then blocks more than 10 LU below the mean of the
// rest. A signal shorter than one block is measured as a single ungated block.
class SignalAnalyser {
public:
    SignalAnalyser(double sampleRate, int channels);

    // Non-finite samples (NaN, infinity) are measured as 0, as the unit reads them, and counted.
    void add(const float* const* channels, int32_t frames);

    // Largest magnitude seen (linear).
    double peak() const { return peak_; }
    // Samples whose magnitude exceeds full scale (1.0).
    int64_t clippedSamples() const { return clipped_; }
    // NaN and infinite samples, measured as 0.
    int64_t nonFiniteSamples() const { return nonFinite_; }
    // LUFS; negative infinity for silence or an empty signal.
    double integratedLoudness() const;

private:
    struct Biquad {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double z1 = 0, z2 = 0;
        double run(double x) {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    int channels_;
    int64_t segmentLength_;
    std::vector<Biquad> shelf_, highPass_;
    std::vector<double> segments_; // sum of squares over channels, per 100 ms segment
    double currentSum_ = 0;
    int64_t currentFrames_ = 0;
    double peak_ = 0;
    int64_t clipped_ = 0;
    int64_t nonFinite_ = 0;
};

// 20 log10 of a linear level; negative infinity for 0.
double toDecibels(double linear);

} // namespace velmoranmc
