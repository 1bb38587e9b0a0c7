#pragma once

#include <bit>
#include <cstdint>

#include "product/dsp/KernelMath.h"

// The kernel's exponential: a power of two whose integer part goes straight into the exponent
// field and whose fraction comes from a short polynomial. Its error (about 0.05 %) is part of the
// sound of the discrete stage.
namespace VelmoranMC::Kernel {

constexpr float kLog2E = 1.442695f;

inline float powerOfTwo(float y) {
    // Keeps the exponent field valid (and the conversion defined) for any y, NaN included;
    // every value the stage produces lies far inside this range.
    y = clampTo(y, -125.0f, 127.0f);
    const float shifted = y < 0.0f ? y - 0.99999994f : y;
    const int32_t n = static_cast<int32_t>(shifted);
    const float f = y - static_cast<float>(n);
    const float scale = std::bit_cast<float>(static_cast<uint32_t>(n + 127) << 23);
    return (((f * 0.23104906f + 1.0f) * (f * 0.3465736f) + 1.0f) * (f * 0.6931472f) + 1.0f) * scale;
}

inline float exponential(float z) {
    return powerOfTwo(z * kLog2E);
}

} // namespace VelmoranMC::Kernel
