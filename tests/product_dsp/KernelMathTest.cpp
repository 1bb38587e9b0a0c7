/*
 * Checks the kernel's scalar helpers against double-precision references: the polynomial power of
 * two and exponential, the reciprocal estimate, the NaN-aware clamps, the polynomial shaper's
 * bounds, and the lattice sections. For the lattice test, direct-form designs are converted to
 * lattice values with the same steps as KernelContext and compared by impulse response with a
 * float-sized tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "product/dsp/InverseSqrt.h"
#include "product/dsp/KernelMath.h"
#include "product/dsp/LatticeSection.h"
#include "product/dsp/PolynomialShaper.h"
#include "product/dsp/PowerOfTwo.h"

using namespace VelmoranMC::Kernel;

TEST(PowerOfTwo, HalfStepBelowZeroGivesTheStatedApproximation) {
    // n = -1, f = 0.5: the polynomial gives 0.7067841, 0.05 % below the exact 0.7071068.
    EXPECT_NEAR(powerOfTwo(-0.5f), 0.7067841f, 1e-7f);
    // Confirms the result is the approximation and not the exact exp2 value rounded to float.
    EXPECT_NE(powerOfTwo(-0.5f), static_cast<float>(std::exp2(-0.5)));
}

TEST(PowerOfTwo, IntegerPartGoesIntoTheExponent) {
    EXPECT_EQ(powerOfTwo(0.0f), 1.0f);
    EXPECT_EQ(powerOfTwo(1.0f), 2.0f);
    EXPECT_EQ(powerOfTwo(5.0f), 32.0f);
    // Negative integers land on the far end of the fraction (n = y - 1, f = 1).
    EXPECT_NEAR(powerOfTwo(-2.0f), 0.25f * 0.99444f, 1e-5f);
}

TEST(PowerOfTwo, StaysWithinItsErrorBandAcrossTheRangeTheStageUses) {
    // About 1080 points across ±20 are checked against exp2 for a relative error within 0.6 %.
    // exponential() is then held to the same relative band.
    for (float y = -20.0f; y <= 20.0f; y += 0.0371f) {
        const double exact = std::exp2(static_cast<double>(y));
        EXPECT_NEAR(static_cast<double>(powerOfTwo(y)) / exact, 1.0, 0.006) << y;
    }
    EXPECT_NEAR(exponential(-1.0f), std::exp(-1.0), 0.006 * std::exp(-1.0));
}

TEST(PowerOfTwo, AbsurdArgumentsGiveFiniteNonNegativeResults) {
    // NaN, infinities and exponents far outside the float range must all give finite, non-negative
    // values. Very negative inputs must come out as tiny values below 1e-37.
    for (float y : {-1e30f, -1000.0f, -126.5f, 128.0f, 1e30f, std::numeric_limits<float>::quiet_NaN(),
                    -std::numeric_limits<float>::infinity()}) {
        const float r = powerOfTwo(y);
        EXPECT_TRUE(std::isfinite(r)) << y;
        EXPECT_GE(r, 0.0f) << y;
    }
    EXPECT_LT(powerOfTwo(-1000.0f), 1e-37f);
}

TEST(ReciprocalEstimate, OneNewtonStepFromTheShiftEstimate) {
    // Not the exact reciprocal: for 1 the estimate is 0.99831.
    EXPECT_NEAR(reciprocalEstimate(1.0f), 0.998307f, 2e-6f);
    // Stepping by a factor of 1.37 covers six decades. Each product must be within 0.2 % of 1, and
    // the estimate must be odd, keeping the sign of its input.
    for (float x = 1e-3f; x < 1e3f; x *= 1.37f) {
        EXPECT_NEAR(reciprocalEstimate(x) * x, 1.0f, 0.002f) << x;
        EXPECT_EQ(reciprocalEstimate(-x), -reciprocalEstimate(x)) << x;
    }
}

TEST(Clamps, NaNYieldsTheBound) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(atLeast(nan, 0.0f), 0.0f);
    EXPECT_EQ(atMost(nan, 2.0f), 2.0f);
    // NaN yields the lower bound of clampTo.
    EXPECT_EQ(clampTo(nan, -1.0f, 1.0f), -1.0f);
    EXPECT_EQ(clampTo(0.25f, -1.0f, 1.0f), 0.25f);
    EXPECT_EQ(clampTo(3.0f, -1.0f, 1.0f), 1.0f);
    EXPECT_EQ(magnitude(-2.5f), 2.5f);
    EXPECT_FALSE(isFiniteValue(std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(isFiniteValue(nan));
    EXPECT_TRUE(isFiniteValue(std::numeric_limits<float>::max()));
}

TEST(PolynomialShaper, IdentityInsideTheBoundsAndFlatOutside) {
    const PolynomialShaper<float> identity{1.0f, 0.0f, 0.0f, -1000.0f, 1000.0f};
    for (float x : {-999.5f, -1.0f, -0.0001f, 0.0f, 0.5f, 1.0f, 999.0f})
        EXPECT_EQ(identity.process(x), x);
    // The optical stage's shaper: flat beyond its turning points.
    const PolynomialShaper<float> optical{1.00037767762f, 2.51826463221e-05f, -0.000503735701767f, -25.7122f,
                                          25.7455f};
    // Inputs past a turning point give the same value as the bound itself, so the curve is flat
    // beyond lo and hi.
    EXPECT_EQ(optical.process(40.0f), optical.process(25.7455f));
    EXPECT_EQ(optical.process(-40.0f), optical.process(-25.7122f));
    EXPECT_NEAR(optical.process(0.5f), 0.5f * 1.00037767762f, 1e-4f);
}

namespace {

struct Design {
    double b0, b1, a1, b2, a2;
};

// Impulse response of the direct form, in double.
std::vector<double> directImpulse(const Design& d, int length) {
    std::vector<double> y(length);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int n = 0; n < length; ++n) {
        const double x = n == 0 ? 1.0 : 0.0;
        y[n] = d.b0 * x + d.b1 * x1 + d.b2 * x2 - d.a1 * y1 - d.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y[n];
    }
    return y;
}

} // namespace

TEST(LatticeSection, RealisesTheDirectFormTransferFunction) {
    const Design designs[] = {
        {0.0675, 0.135, -1.143, 0.0675, 0.4128}, // low-pass
        {0.9, -1.8, -1.7, 0.9, 0.75},            // high-pass
        {0.994, -0.994, -0.988, 0.0, 0.0},       // first order
    };
    for (const Design& d : designs) {
        const double k2 = d.a2, k1 = d.a1 / (1.0 + d.a2), v2 = d.b2;
        const double v1 = d.b1 - k1 * (1.0 + k2) * v2;
        const double v0 = d.b0 - v1 * k1 - v2 * k2;
        SecondOrderLattice<float> section;
        section.v0 = float(v0), section.v1 = float(v1), section.k1 = float(k1);
        section.v2 = float(v2), section.k2 = float(k2);
        const std::vector<double> expected = directImpulse(d, 64);
        for (int n = 0; n < 64; ++n)
            EXPECT_NEAR(section.process(n == 0 ? 1.0f : 0.0f), expected[n], 1e-5) << n;
        // Designs without second-order terms are also run through the first-order section, which
        // uses only v0, v1 and k1.
        if (d.a2 == 0.0 && d.b2 == 0.0) {
            FirstOrderLattice<float> first;
            first.v0 = float(v0), first.v1 = float(v1), first.k1 = float(k1);
            for (int n = 0; n < 64; ++n)
                EXPECT_NEAR(first.process(n == 0 ? 1.0f : 0.0f), expected[n], 1e-5) << n;
        }
    }
}
