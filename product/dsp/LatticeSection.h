#pragma once

// Biquads of the kernel, realised as two-multiplier lattices with ladder taps (v0, v1, k1, v2, k2).
// The lattice keeps its states well scaled for the very low and very high corners the
// transformer models use.
namespace VelmoranMC::Kernel {

struct FirstOrderLattice {
    float v0 = 1.0f;
    float v1 = 0.0f;
    float k1 = 0.0f;
    float s = 0.0f;

    float process(float x) {
        const float f = x - k1 * s;
        const float y = f * v0 + (f * k1 + s) * v1;
        s = f;
        return y;
    }
};

struct SecondOrderLattice {
    float v0 = 1.0f;
    float v1 = 0.0f;
    float k1 = 0.0f;
    float v2 = 0.0f;
    float k2 = 0.0f;
    float s1 = 0.0f;
    float s2 = 0.0f;

    float process(float x) {
        const float f = x - k2 * s1;
        const float g = f - k1 * s2;
        const float tap1 = g * k1 + s2;
        const float y = g * v0 + (f * k2 + s1) * v2 + tap1 * v1;
        s1 = tap1;
        s2 = g;
        return y;
    }
};

} // namespace VelmoranMC::Kernel
