#pragma once

#include "product/dsp/KernelMath.h"

// Static odd/even harmonic nonlinearity: a cubic without constant term, applied inside its
// turning points.
namespace VelmoranMC::Kernel {

inline float cubic(float u, float c1, float c2, float c3) {
    return ((c3 * u + c2) * u + c1) * u;
}

struct PolynomialShaper {
    float c1 = 1.0f;
    float c2 = 0.0f;
    float c3 = 0.0f;
    float lo = -1000.0f;
    float hi = 1000.0f;

    float process(float x) const { return cubic(clampTo(x, lo, hi), c1, c2, c3); }
};

} // namespace VelmoranMC::Kernel
