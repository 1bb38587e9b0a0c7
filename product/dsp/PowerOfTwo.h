#pragma once

#include <bit>
#include <cstdint>

#include "product/dsp/KernelMath.h"
#include "product/dsp/LaneVector.h"

// The kernel's exponential: a power of two whose integer part goes straight into the exponent
// field and whose fraction comes from a short polynomial. Its error (up to 0.6 %, just below each
// whole power) is part of the sound of the discrete stage.
namespace VelmoranMC::Kernel {

constexpr float kLog2E = 1.442695f; // log2(e): e^z = 2^(z log2(e))

// For -125 <= y <= 127, where the integer part fits the exponent field.
template <class V> inline V powerOfTwoInRange(V y) {
    // 0.99999994 is the float just below 1: taken off a negative y, truncation toward zero rounds
    // down, so n is the whole power below y and f = y - n lies in [0, 1).
    const V shifted = y < 0.0f ? y - 0.99999994f : y;
    const auto n = truncateToInt(shifted);
    const V f = y - toFloat<V>(n);
    // 2^n built from its bits: the biased exponent n + 127 above the 23 bits of the fraction.
    const V scale = fromBits<V>(std::bit_cast<typename Lanes<V>::Uint>(n + 127) << 23);
    // 2^f = e^(f ln 2) to the third power of its series; the factors are ln 2, ln 2 / 2 and ln 2 / 3.
    return (((f * 0.23104906f + 1.0f) * (f * 0.3465736f) + 1.0f) * (f * 0.6931472f) + 1.0f) * scale;
}

// Any y, NaN included: the range is enforced first.
template <class V> inline V powerOfTwo(V y) {
    return powerOfTwoInRange(clampTo(y, broadcast<V>(-125.0f), broadcast<V>(127.0f)));
}

template <class V> inline V exponential(V z) {
    return powerOfTwo(z * kLog2E);
}

// e^z for z x log2(e) within the range of powerOfTwoInRange.
template <class V> inline V exponentialInRange(V z) {
    return powerOfTwoInRange(z * kLog2E);
}

} // namespace VelmoranMC::Kernel
