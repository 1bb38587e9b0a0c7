/*
 * Designs biquad coefficients by matching analog magnitudes, for a first-order high-pass and a
 * second-order low-pass. designFilter picks the design by type, applies the gain and sets the sign
 * of the denominator terms. toLattice turns any such set into lattice and ladder values.
 * lowPassSquared is the analog reference the low-pass design matches against.
 */
#include "product/effect/FilterDesign.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VelmoranMC {

namespace {

constexpr double kPi = std::numbers::pi;
// Above this Q the analog low-pass has a resonance peak worth matching.
constexpr double kPeakingQ = 0.7071077811865476;

// Squared magnitude of 1 / (s^2 / w0^2 + s / (Q w0) + 1) at angular frequency w.
double lowPassSquared(double w, double w0, double q) {
    // At w = w0 the resonance term vanishes and the result is q squared, e.g. q = 2 gives 4.
    const double damping = w / (q * w0);
    const double ratio = w / w0;
    const double resonance = 1.0 - ratio * ratio;
    return 1.0 / (damping * damping + resonance * resonance);
}

} // namespace

FilterCoefficients matchedHighPass1(double fs, double w0Squared) {
    const double u = kPi * fs / std::sqrt(kPi * kPi * fs * fs + w0Squared);
    const double p = u * u / std::numbers::sqrt2;
    const double x = std::tan(std::sqrt(w0Squared / (1.0 - p * p)) * p / (2.0 * fs));
    const double m = std::sqrt(u * u - p * p) * x / p;
    // Divided through by 1 + m, so a1 = (m - 1)/(m + 1); both second-order slots stay zero.
    return {u / (1.0 + m), -u / (1.0 + m), (m - 1.0) / (m + 1.0), 0.0, 0.0};
}

FilterCoefficients matchedLowPass2(double fs, double frequency, double q, double gain) {
    const double w0 = 2.0 * kPi * frequency;

    // Analog magnitude at Nyquist, kept away from 1 where the design degenerates.
    const double nyquistDamping = fs / (frequency * q);
    const double nyquistResonance = 2.0 - std::pow(0.7071067811865476 * fs / frequency, 2.0);
    double m = 2.0 / std::sqrt(nyquistDamping * nyquistDamping + nyquistResonance * nyquistResonance);
    // m = 1 would make (m - 1)^2 zero, and that term divides in f and z below, so m is pushed to
    // just beside 1 on its own side.
    if (std::fabs(m - 1.0) < 1e-6) m = m >= 1.0 ? 1.000001 : 0.999999;

    double x;
    // Above the peaking Q the match point is the resonance peak, with its frequency capped in
    // proportion to fs. big is kept above m so that big^2 - m^2 stays positive.
    if (q > kPeakingQ) {
        const double wp = std::min(w0 * std::sqrt(1.0 - 0.5 / (q * q)), 3.1258846903218442 * fs);
        const double peak = std::sqrt(lowPassSquared(wp, w0, q));
        const double big = std::max(1.000001 * m, peak);
        const double warped = std::min(std::max(std::fabs(std::tan(wp / (2.0 * fs))), 1e-6), 1e6);
        x = std::pow((big * big - m * m) / (big * big - 1.0), 0.25) * warped;
    } else {
        const double inner =
            std::sqrt(4.0 / m + (1.0 - 4.0 * q * q) / std::pow(q, 4.0)) + 2.0 - 1.0 / (q * q);
        const double atCorner = std::tan(w0 * std::sqrt(inner / 2.0) / (2.0 * fs));
        x = std::min(atCorner, std::pow(1.0 - m * m, 0.25) * w0 / (2.0 * fs));
    }

    // These undo the bilinear prewarp of x and x/sqrt(m), giving the analog frequencies whose
    // magnitudes f and z are solved from.
    const double w1 = 2.0 * fs * std::atan(x);
    const double w2 = 2.0 * fs * std::atan(x / std::sqrt(m));
    const double a1Squared = lowPassSquared(w1, w0, q);
    const double a2Squared = lowPassSquared(w2, w0, q);
    const double mm1 = (m - 1.0) * (m - 1.0);
    const double f = std::sqrt(m * m * (a1Squared - a2Squared) / ((a1Squared + m) * mm1 * a2Squared));
    const double z = std::sqrt((a1Squared - a2Squared) * m / (mm1 * (a2Squared + m)));

    const double sm = std::sqrt(m);
    const double b0 = (f * x * x + sm * x + m * f) * gain * z;
    const double b1 = 2.0 * (f * x * x - m * f) * gain * z;
    const double b2 = (f * x * x - sm * x + m * f) * gain * z;
    const double a0 = f * (z + x + x * x * z);
    const double a1 = 2.0 * f * (x * x * z - z);
    const double a2 = f * (z - x + x * x * z);
    return {b0 / a0, b1 / a0, a1 / a0, b2 / a0, a2 / a0};
}

bool designFilter(FilterCoefficients& out, int32_t type, double fs, double frequency, double q, double gain,
                  double sign) {
    bool known = true;
    switch (type) {
    case kFilterMatchedHighPass1: {
        const double w0 = 2.0 * kPi * frequency;
        out = matchedHighPass1(fs, w0 * w0);
        // Gain scales only the numerator, so the pole is left as designed.
        out[0] *= gain;
        out[1] *= gain;
        break;
    }
    case kFilterMatchedLowPass2:
        out = matchedLowPass2(fs, frequency, q, gain);
        break;
    // Any other type gives a pure gain with no poles, but only kFilterIdentity answers true. Type
    // 7, for example, still writes {gain, 0, 0, 0, 0} and returns false.
    default:
        known = type == kFilterIdentity;
        out = {gain, 0.0, 0.0, 0.0, 0.0};
        break;
    }
    // Only a positive sign flips a1 and a2; zero or a negative sign keeps them.
    if (sign > 0.0) {
        out[2] = -out[2];
        out[4] = -out[4];
    }
    return known;
}

LatticeSection toLattice(const FilterCoefficients& c) {
    const double b0 = c[0], b1 = c[1], a1 = c[2], b2 = c[3], a2 = c[4];
    // Worked: b0 1, b1 0.5, a1 -0.5, b2 0.25, a2 0.25 gives k2 0.25, k1 -0.4, v2 0.25, v1 0.625,
    // v0 1.1875. An a2 of -1 divides by zero.
    const double k2 = a2;
    const double k1 = a1 / (1.0 + a2);
    const double v2 = b2;
    const double v1 = b1 - k1 * (1.0 + k2) * v2;
    const double v0 = b0 - v1 * k1 - v2 * k2;
    return {v0, v1, k1, v2, k2};
}

} // namespace VelmoranMC
