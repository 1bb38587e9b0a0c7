#pragma once

namespace VelmoranMC {

// A static polynomial y = c1 u + c2 u^2 + c3 u^3 on u = x clamped to [lo, hi].
struct ShaperCoefficients {
    double c1 = 1.0;
    double c2 = 0.0;
    double c3 = 0.0;
    double lo = -1000.0;
    double hi = 1000.0;
};

// Drive level at which the harmonic levels are specified.
constexpr double kShaperAmplitude = 1.0001643499350519;

// Coefficients of (1/A) (h0 T0(Ax) + h1 T1(Ax) + h2 T2(Ax) + h3 T3(Ax)) without the constant term;
// the bounds are left as they are.
void convertHarmonics(ShaperCoefficients& out, double h0, double h1, double h2, double h3, double amplitude);

// Moves lo and hi to the turning points of the polynomial nearest to zero, so the curve never folds
// back; a side without a turning point keeps its bound.
void applyShaperBounds(double& lo, double& hi, const ShaperCoefficients& coefficients);

// Conversion and bounds together, the bounds starting at -1000 and 1000.
ShaperCoefficients shaperFromHarmonics(double h2, double h3);

} // namespace VelmoranMC
