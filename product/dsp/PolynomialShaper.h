#pragma once

#include "product/dsp/KernelMath.h"
#include "product/dsp/LaneVector.h"

// Static odd/even harmonic nonlinearity: a cubic without constant term, applied inside its
// turning points.
namespace VelmoranMC::Kernel {

template <class V> inline V cubic(V u, V c1, V c2, V c3) {
    return ((c3 * u + c2) * u + c1) * u;
}

template <class V> struct PolynomialShaper {
    V c1 = broadcast<V>(1.0f);
    V c2{};
    V c3{};
    V lo = broadcast<V>(-1000.0f);
    V hi = broadcast<V>(1000.0f);

    V process(V x) const { return cubic(clampTo(x, lo, hi), c1, c2, c3); }
};

} // namespace VelmoranMC::Kernel
