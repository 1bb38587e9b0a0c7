#pragma once

#include "product/dsp/LaneVector.h"

// Biquads of the kernel, realised as two-multiplier lattices with ladder taps (v0, v1, k1, v2, k2).
// The lattice keeps its states well scaled for the very low and very high corners the
// transformer models use.
namespace VelmoranMC::Kernel {

// One sample through a first-order section with coefficients v0, v1, k1 and state s.
template <class V> inline V firstOrderStep(V x, V& s, V v0, V v1, V k1) {
    const V f = x - k1 * s;
    const V y = f * v0 + (f * k1 + s) * v1;
    s = f;
    return y;
}

template <class V> struct FirstOrderLattice {
    V v0 = broadcast<V>(1.0f);
    V v1{};
    V k1{};
    V s{};

    V process(V x) { return firstOrderStep(x, s, v0, v1, k1); }
};

template <class V> struct SecondOrderLattice {
    V v0 = broadcast<V>(1.0f);
    V v1{};
    V k1{};
    V v2{};
    V k2{};
    V s1{};
    V s2{};

    V process(V x) {
        const V f = x - k2 * s1;
        const V g = f - k1 * s2;
        const V tap1 = g * k1 + s2;
        const V y = g * v0 + (f * k2 + s1) * v2 + tap1 * v1;
        s1 = tap1;
        s2 = g;
        return y;
    }
};

} // namespace VelmoranMC::Kernel
