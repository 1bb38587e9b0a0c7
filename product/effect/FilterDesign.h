#pragma once

#include <array>
#include <cstdint>

namespace VelmoranMC {

// Designer coefficients b0, b1, a1, b2, a2 of a biquad with denominator 1 + a1 z^-1 + a2 z^-2.
using FilterCoefficients = std::array<double, 5>;
// The same filter as a two-multiplier lattice with ladder taps: v0, v1, k1, v2, k2.
using LatticeSection = std::array<double, 5>;

enum FilterType : int32_t {
    kFilterIdentity = 0,
    kFilterMatchedHighPass1 = 15,
    kFilterMatchedLowPass2 = 19,
};

// Designs a section of the given type at fs. With sign -1 the denominator coefficients are
// returned as they enter 1 + a1 z^-1 + a2 z^-2; with sign +1 they are negated (1 - a1 z^-1 - ...).
// An unknown type gives the identity and answers false.
bool designFilter(FilterCoefficients& out, int32_t type, double fs, double frequency, double q, double gain,
                  double sign);

// First-order high-pass matching the analog s / (s + w0) at the corner and at Nyquist;
// the corner given as the squared angular frequency w0^2.
FilterCoefficients matchedHighPass1(double fs, double w0Squared);

// Second-order low-pass matching the analog magnitude at DC, at the corner (or the resonance
// peak) and at Nyquist; valid for corners above Nyquist too.
FilterCoefficients matchedLowPass2(double fs, double frequency, double q, double gain);

LatticeSection toLattice(const FilterCoefficients& c);

} // namespace VelmoranMC
