#pragma once

#include "product/dsp/LaneVector.h"

// Reciprocal without a division: an integer-shift estimate of 1 / sqrt(den^2) with one Newton
// step. The result is deliberately not the exact reciprocal; the optical stage's gain is defined
// through it.
namespace VelmoranMC::Kernel {

template <class V> inline V reciprocalEstimate(V den) {
    const V square = den * den;
    const V r0 = fromBits<V>(0x5F3759DFu - (bitsOf(square) >> 1));
    const V g = r0 * (1.5f - (0.5f * square) * (r0 * r0));
    return den < 0.0f ? -g : g;
}

} // namespace VelmoranMC::Kernel
