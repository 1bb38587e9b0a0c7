/*
 * Builds test signals and measures rendered output, all as Signal, a vector of channels each
 * holding a vector of frames. The generators start from a silent signal with channels of equal
 * length and fill it frame by frame. The measurements scan each channel over [from, to), clamped
 * to that channel's length, and report counts, peaks or the earliest frame positions.
 */
#include "tools/velmoranmc/ValidationSignals.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace velmoranmc {

Signal silentSignal(uint32_t channels, size_t frames) {
    return Signal(channels, std::vector<float>(frames, 0.0f));
}

Signal noiseSignal(uint32_t channels, size_t frames, float peak, std::mt19937_64& random) {
    Signal signal = silentSignal(channels, frames);
    std::uniform_real_distribution<float> sample(-peak, peak);
    // Frame-major order takes one draw per channel for each frame, so channels get different noise
    // and the sequence depends on the channel count.
    for (size_t n = 0; n < frames; ++n)
        for (auto& channel : signal)
            channel[n] = sample(random);
    return signal;
}

Signal sineSignal(uint32_t channels, size_t frames, double hertz, double sampleRate, float peak) {
    Signal signal = silentSignal(channels, frames);
    // Phase step per frame in radians: 1 kHz at 48 kHz gives 2π/48 ≈ 0.131.
    const double step = 2.0 * std::numbers::pi * hertz / sampleRate;
    for (size_t n = 0; n < frames; ++n) {
        // Computed in double and narrowed once, so phase stays accurate over long signals; every
        // channel receives the same value.
        const auto value =
            static_cast<float>(static_cast<double>(peak) * std::sin(step * static_cast<double>(n)));
        for (auto& channel : signal)
            channel[n] = value;
    }
    return signal;
}

SampleCensus takeCensus(const Signal& signal, size_t from, size_t to) {
    SampleCensus census;
    for (const auto& channel : signal) {
        // `to` defaults to SIZE_MAX and is clamped per channel, so channels of different lengths
        // are each scanned to their end.
        const size_t end = std::min(to, channel.size());
        for (size_t n = from; n < end; ++n) {
            const float x = channel[n];
            switch (std::fpclassify(x)) {
            case FP_NAN:
            case FP_INFINITE:
                ++census.nonFinite;
                // The first positions are frame indices, the smallest over all channels rather
                // than the first in scan order.
                census.firstNonFinite = std::min(census.firstNonFinite, n);
                break;
            case FP_SUBNORMAL:
                ++census.subnormal;
                census.firstSubnormal = std::min(census.firstSubnormal, n);
                break;
            default:
                // Only normal samples and zeros reach the peak, so a NaN or a subnormal never
                // raises it.
                census.peak = std::max(census.peak, std::fabs(x));
            }
        }
    }
    return census;
}

SecondDifference largestSecondDifference(const Signal& signal, size_t from, size_t to) {
    SecondDifference result;
    for (const auto& channel : signal) {
        const size_t end = std::min(to, channel.size());
        // Starts at frame 2 at the earliest, since each difference needs two earlier frames. A
        // linear ramp gives 0; a step from 0 to 1 gives 1 at the step and 1 again on the next
        // frame.
        for (size_t n = std::max<size_t>(from, 2); n < end; ++n) {
            const float d = std::fabs(channel[n] - 2.0f * channel[n - 1] + channel[n - 2]);
            // The strict comparison keeps the first maximum scanned on ties; a signal with no
            // curvature leaves largest 0 at frame 0.
            if (d > result.largest) {
                result.largest = d;
                result.at = n;
            }
        }
    }
    return result;
}

bool sameBits(const Signal& a, const Signal& b, size_t& at) {
    at = 0;
    // A mismatch in channel count or in length returns false with `at` left at 0.
    if (a.size() != b.size()) return false;
    size_t first = SIZE_MAX;
    for (size_t c = 0; c < a.size(); ++c) {
        if (a[c].size() != b[c].size()) return false;
        // Each channel scans only frames before the earliest difference found so far, so `first`
        // ends as the smallest differing frame over all channels. memcmp compares bit patterns, so
        // +0 and −0 differ, and NaNs with equal bits match.
        for (size_t n = 0; n < a[c].size() && n < first; ++n)
            if (std::memcmp(&a[c][n], &b[c][n], sizeof(float)) != 0) first = n;
    }
    at = first;
    return first == SIZE_MAX;
}

std::string dbfsText(double linear) {
    char text[32];
    // Zero, negative values and NaN all give "-inf dBFS", because the negated test is true for
    // NaN.
    if (!(linear > 0.0)) return "-inf dBFS";
    // A value of 0.5 gives 20·log10(0.5) ≈ −6.02, printed with its sign as "-6.0 dBFS".
    std::snprintf(text, sizeof text, "%+.1f dBFS", 20.0 * std::log10(linear));
    return text;
}

} // namespace velmoranmc
