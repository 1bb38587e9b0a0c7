#pragma once

#include <bit>

#include "product/dsp/LaneVector.h"

// Reciprocal without a division: an integer-shift estimate of 1 / sqrt(den^2) with one Newton
// step. The result is deliberately not the exact reciprocal; the optical stage's gain is defined
// through it.
namespace VelmoranMC::Kernel {

template <class V> inline V reciprocalEstimate(V den) {
    const V square = den * den;
    // A float's bits read as an integer are roughly a scaled and offset log2 of its value: halving
    // them and subtracting from 0x5F3759DF (the offset, tuned for the smallest error) gives bits
    // whose value is within about 3.5 % of 1 / sqrt(square).
    const V r0 = fromBits<V>(0x5F3759DFu - (bitsOf(square) >> 1));
    // One Newton step for 1 / sqrt(x), r (3 - x r^2) / 2, leaves about 0.2 %.
    const V g = r0 * (1.5f - (0.5f * square) * (r0 * r0));
    if constexpr (Lanes<V>::kCount == 1) {
        return den < 0.0f ? -g : g;
    } else {
        // The same negation as a sign flip, so that only one operation waits for g.
        using Uint = typename Lanes<V>::Uint;
        return fromBits<V>(bitsOf(g) ^ (std::bit_cast<Uint>(den < 0.0f) & 0x80000000u));
    }
}

} // namespace VelmoranMC::Kernel
