#pragma once

#include <bit>
#include <cstdint>

// Reciprocal without a division: an integer-shift estimate of 1 / sqrt(den^2) with one Newton
// step. The result is deliberately not the exact reciprocal; the optical stage's gain is defined
// through it.
namespace VelmoranMC::Kernel {

inline float reciprocalEstimate(float den) {
    const float square = den * den;
    const float r0 = std::bit_cast<float>(0x5F3759DFu - (std::bit_cast<uint32_t>(square) >> 1));
    const float g = r0 * (1.5f - (0.5f * square) * (r0 * r0));
    return den < 0.0f ? -g : g;
}

} // namespace VelmoranMC::Kernel
