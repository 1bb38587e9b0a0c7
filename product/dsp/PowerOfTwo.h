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

template <class V> inline V powerOfTwo(V y) {
    // Keeps the exponent field valid (and the conversion defined) for any y, NaN included;
    // every value the stage produces lies far inside this range.
    y = clampTo(y, broadcast<V>(-125.0f), broadcast<V>(127.0f));
    const V shifted = y < 0.0f ? y - 0.99999994f : y;
    const auto n = truncateToInt(shifted);
    const V f = y - toFloat<V>(n);
    const V scale = fromBits<V>(std::bit_cast<typename Lanes<V>::Uint>(n + 127) << 23);
    return (((f * 0.23104906f + 1.0f) * (f * 0.3465736f) + 1.0f) * (f * 0.6931472f) + 1.0f) * scale;
}

template <class V> inline V exponential(V z) {
    return powerOfTwo(z * kLog2E);
}

} // namespace VelmoranMC::Kernel
