/*
 * Generates test signals (sine, seeded noise, silence) as float vectors and measures them,
 * computing peak and RMS in double precision from a start frame.
 */
#include "effectrig/Signals.h"

#include <cmath>
#include <numbers>

namespace VelmoranMC::Testing {

std::vector<float> sine(double frequency, double amplitude, double sampleRate, int32_t frames, double phase) {
    std::vector<float> x(frames);
    for (int32_t n = 0; n < frames; ++n) {
        x[n] = static_cast<float>(amplitude *
                                  std::sin(2.0 * std::numbers::pi * frequency * n / sampleRate + phase));
    }
    return x;
}

std::vector<float> noise(double amplitude, int32_t frames, uint32_t seed) {
    std::vector<float> x(frames);
    // The same seed always gives the same sequence.
    uint32_t state = seed * 2654435761u + 1u;
    for (int32_t n = 0; n < frames; ++n) {
        // One xorshift step on the 32-bit state.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // state / 2^32 lies in [0, 1), so the sample lies in [-amplitude, amplitude).
        x[n] = static_cast<float>(amplitude * (2.0 * (state / 4294967296.0) - 1.0));
    }
    return x;
}

std::vector<float> silence(int32_t frames) {
    return std::vector<float>(frames, 0.0f);
}

double peak(const std::vector<float>& x, int32_t from) {
    double p = 0.0;
    // A start past the end gives 0.
    for (size_t n = static_cast<size_t>(from); n < x.size(); ++n)
        p = std::max(p, std::fabs(double(x[n])));
    return p;
}

double rms(const std::vector<float>& x, int32_t from) {
    double sum = 0.0;
    size_t count = 0;
    for (size_t n = static_cast<size_t>(from); n < x.size(); ++n, ++count)
        sum += static_cast<double>(x[n]) * static_cast<double>(x[n]);
    // An empty range, or a start past the end, gives 0 rather than dividing by zero.
    return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

bool allFinite(const std::vector<float>& x) {
    for (float v : x) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

} // namespace VelmoranMC::Testing
