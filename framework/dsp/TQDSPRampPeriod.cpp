#include "framework/dsp/TQDSPRampPeriod.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

constexpr int64_t kMaxPeriod = std::numeric_limits<int32_t>::max();

int64_t rampLength(double sampleRate, double seconds) {
    const double length = std::trunc(sampleRate * seconds + 0.5);
    if (!(length >= 1.0)) return 0; // also NaN
    return length >= static_cast<double>(kMaxPeriod) ? kMaxPeriod : static_cast<int64_t>(length);
}

} // namespace

int32_t TQChooseRampPeriod(double sampleRate, double seconds, int32_t blockSize) {
    const int64_t n = blockSize < 1 ? 1 : blockSize;
    const int64_t j = rampLength(sampleRate, seconds);
    if (j < 1) return static_cast<int32_t>(n);
    if (j >= n) {
        int64_t k = (j + n - 1) / n * n;
        if (k > kMaxPeriod) k = kMaxPeriod / n * n;
        return static_cast<int32_t>(k);
    }
    if (n < 3) return static_cast<int32_t>(j);
    // Walking the divisors D = n / i for i = 2, 3, ... takes every D >= j and stops at the first
    // D < j. Found through the divisor pairs up to sqrt(n) so that huge blocks stay cheap:
    // the walk stops somewhere when the smallest D is below j; it then ends on the smallest D >= j
    // (or keeps n when even the largest D is below j). When it never stops the period is j itself.
    int64_t smallest = n;
    int64_t smallestAtLeastJ = n;
    for (int64_t i = 2; i * i <= n; ++i) {
        if (n % i != 0) continue;
        for (const int64_t d : {i, n / i}) {
            if (d < smallest) smallest = d;
            if (d >= j && d < smallestAtLeastJ) smallestAtLeastJ = d;
        }
    }
    if (smallest >= j) return static_cast<int32_t>(j);
    return static_cast<int32_t>(smallestAtLeastJ);
}
