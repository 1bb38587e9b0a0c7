#include "product/effect/HarmonicShaper.h"

#include <cmath>

namespace VelmoranMC {

namespace {

constexpr double kRootEpsilon = 1e-14;

void takeRoot(double root, double& lo, double& hi, bool& haveLo, bool& haveHi) {
    if (root < -kRootEpsilon && (!haveLo || root > lo)) {
        lo = root;
        haveLo = true;
    } else if (root > kRootEpsilon && (!haveHi || root < hi)) {
        hi = root;
        haveHi = true;
    }
}

} // namespace

void convertHarmonics(ShaperCoefficients& out, double, double h1, double h2, double h3, double amplitude) {
    // T1 = x, T2 = 2x^2 - 1, T3 = 4x^3 - 3x at A x, divided by A; T0 and the -h2 only shift the constant.
    out.c1 = h1 - 3.0 * h3;
    out.c2 = 2.0 * amplitude * h2;
    out.c3 = 4.0 * amplitude * amplitude * h3;
}

void applyShaperBounds(double& lo, double& hi, const ShaperCoefficients& c) {
    // Roots of the derivative c1 + 2 c2 x + 3 c3 x^2.
    const double a = 3.0 * c.c3;
    const double b = 2.0 * c.c2;
    const double k = c.c1;
    double newLo = 0.0, newHi = 0.0;
    bool haveLo = false, haveHi = false;
    if (a == 0.0) {
        if (b != 0.0) takeRoot(-k / b, newLo, newHi, haveLo, haveHi);
    } else {
        const double discriminant = b * b - 4.0 * a * k;
        if (discriminant >= 0.0) {
            const double root = std::sqrt(discriminant);
            takeRoot((-b + root) / (2.0 * a), newLo, newHi, haveLo, haveHi);
            takeRoot((-b - root) / (2.0 * a), newLo, newHi, haveLo, haveHi);
        }
    }
    if (haveLo) lo = newLo;
    if (haveHi) hi = newHi;
}

ShaperCoefficients shaperFromHarmonics(double h2, double h3) {
    ShaperCoefficients shaper;
    convertHarmonics(shaper, 0.0, 1.0, h2, h3, kShaperAmplitude);
    applyShaperBounds(shaper.lo, shaper.hi, shaper);
    return shaper;
}

} // namespace VelmoranMC
