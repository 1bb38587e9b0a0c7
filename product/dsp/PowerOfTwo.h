#pragma once

#include <bit>
#include <cstdint>

#include "product/dsp/KernelMath.h"
#include "product/dsp/LaneVector.h"

// The kernel's exponential: a power of two whose integer part goes straight into the exponent
// field and whose fraction comes from a short polynomial. Its error (about 0.05 %) is part of the
// sound of the discrete stage.
namespace VelmoranMC::Kernel {

constexpr float kLog2E = 1.442695f;

// For -125 <= y <= 127, where the integer part fits the exponent field.
template <class V> inline V powerOfTwoInRange(V y) {
    const V shifted = y < 0.0f ? y - 0.99999994f : y;
    const auto n = truncateToInt(shifted);
    const V f = y - toFloat<V>(n);
    const V scale = fromBits<V>(std::bit_cast<typename Lanes<V>::Uint>(n + 127) << 23);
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
