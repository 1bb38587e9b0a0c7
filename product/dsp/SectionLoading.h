#pragma once

#include "product/dsp/ContextView.h"
#include "product/dsp/LatticeSection.h"
#include "product/dsp/PolynomialShaper.h"

// Reading coefficient sets out of the static values.
namespace VelmoranMC::Kernel {

// A per-channel section: component j of channel k at base + j x stride + k.
inline void loadSection(const ContextView& view, int base, int stride, int k, FirstOrderLattice& section) {
    section.v0 = view.constant(base + k);
    section.v1 = view.constant(base + stride + k);
    section.k1 = view.constant(base + 2 * stride + k);
}

inline void loadSection(const ContextView& view, int base, int stride, int k, SecondOrderLattice& section) {
    section.v0 = view.constant(base + k);
    section.v1 = view.constant(base + stride + k);
    section.k1 = view.constant(base + 2 * stride + k);
    section.v2 = view.constant(base + 3 * stride + k);
    section.k2 = view.constant(base + 4 * stride + k);
}

// c1, c2, c3, lo, hi at base, base + stride, ...
inline PolynomialShaper loadShaper(const ContextView& view, int base, int stride = 1) {
    return {view.constant(base), view.constant(base + stride), view.constant(base + 2 * stride),
            view.constant(base + 3 * stride), view.constant(base + 4 * stride)};
}

} // namespace VelmoranMC::Kernel
