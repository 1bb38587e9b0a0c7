#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace velmoranmc {

// Audio as channels of frames.
using Signal = std::vector<std::vector<float>>;

Signal silentSignal(uint32_t channels, size_t frames);
// White noise, uniform within +-peak, the same for the same generator state.
Signal noiseSignal(uint32_t channels, size_t frames, float peak, std::mt19937_64& random);
Signal sineSignal(uint32_t channels, size_t frames, double hertz, double sampleRate, float peak);

// What a stretch of output holds that no host may receive.
struct SampleCensus {
    size_t nonFinite = 0;
    size_t subnormal = 0;
    float peak = 0; // of the finite samples
    size_t firstNonFinite = SIZE_MAX;
    size_t firstSubnormal = SIZE_MAX;
};

SampleCensus takeCensus(const Signal& signal, size_t from = 0, size_t to = SIZE_MAX);

// The largest second difference |x[n] - 2 x[n-1] + x[n-2]| of any channel in [from, to), and where.
struct SecondDifference {
    float largest = 0;
    size_t at = 0;
};
SecondDifference largestSecondDifference(const Signal& signal, size_t from = 0, size_t to = SIZE_MAX);

// Whether two signals hold the same bits; `at` receives the first frame that differs.
bool sameBits(const Signal& a, const Signal& b, size_t& at);

// "-3.2 dBFS".
std::string dbfsText(double linear);

} // namespace velmoranmc
