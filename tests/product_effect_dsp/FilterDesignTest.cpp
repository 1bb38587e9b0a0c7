/*
 * Checks the filter and shaper designers against reference recursions written out here and against
 * analog magnitudes from the fixture. `directImpulse` and `latticeImpulse` run an impulse through
 * the direct form and through the lattice from `toLattice`, and `LatticeRealisesTheDirectForm`
 * compares the two sample by sample. Other tests fix the `designFilter` coefficients and
 * magnitudes, its return value and untouched output on an unknown type, and the effect of its last
 * (sign) argument. The parameterised suite and the last test check `shaperFromHarmonics` and
 * `applyShaperBounds` against listed numbers and the slope of the cubic.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DSPTestFixture.h"
#include "product/effect/FilterDesign.h"
#include "product/effect/HarmonicShaper.h"

namespace {

using namespace VelmoranMC;
using dsptest::analogHighPass1;
using dsptest::analogLowPass;
using dsptest::Direct;
using dsptest::magnitude;

// Copies the five coefficients into the fixture's `Direct` in the same index order, so `magnitude`
// sees exactly what `designFilter` wrote.
Direct direct(const FilterCoefficients& c) {
    return {c[0], c[1], c[2], c[3], c[4]};
}

// The kernel's lattice recursion, run on an impulse.
std::vector<double> latticeImpulse(const LatticeSection& l, int32_t n) {
    // The five lattice values are read in the order v0, v1, k1, v2, k2; `toLattice` must keep this
    // layout.
    const double v0 = l[0], v1 = l[1], k1 = l[2], v2 = l[3], k2 = l[4];
    double s1 = 0.0, s2 = 0.0;
    std::vector<double> out;
    for (int32_t i = 0; i < n; ++i) {
        const double x = i == 0 ? 1.0 : 0.0;
        // The two reflection stages run from the outer (k2) to the inner (k1). The states are then
        // shifted so that s1 holds the inner stage's backward output and s2 holds the last g.
        const double f = x - k2 * s1;
        const double g = f - k1 * s2;
        // The output is a ladder sum: each tap weight multiplies the backward signal of its stage.
        out.push_back(g * v0 + (f * k2 + s1) * v2 + (g * k1 + s2) * v1);
        s1 = g * k1 + s2;
        s2 = g;
    }
    return out;
}

std::vector<double> directImpulse(const FilterCoefficients& c, int32_t n) {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    std::vector<double> out;
    for (int32_t i = 0; i < n; ++i) {
        const double x = i == 0 ? 1.0 : 0.0;
        // The layout is interleaved: c[0], c[1] and c[3] are the feed-forward taps on x, x1 and
        // x2, and c[2] and c[4] are the feedback taps, which are subtracted. With sign -1.0,
        // `designFilter` yields c[2] = -0.988288, so -c[2]*y1 adds 0.988288*y1, giving a stable
        // pole.
        const double y = c[0] * x + c[1] * x1 + c[3] * x2 - c[2] * y1 - c[4] * y2;
        out.push_back(y);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }
    return out;
}

TEST(FilterDesign, LatticeRealisesTheDirectForm) {
    // The cases are a general biquad, one with large feedback terms, the first-order high-pass
    // below (c[3] = c[4] = 0) and a low-pass whose corner lies above Nyquist.
    const FilterCoefficients cases[] = {
        {0.2085, 0.0837, -1.1063, -0.0109, 0.3877},
        {1.0, -1.8, -1.9, 0.81, 0.95},
        {0.994137, -0.994137, -0.988288, 0.0, 0.0},
        matchedLowPass2(48000.0, 102900.0, 1.99, 1.0),
    };
    for (const FilterCoefficients& c : cases) {
        const std::vector<double> expected = directImpulse(c, 64);
        const std::vector<double> actual = latticeImpulse(toLattice(c), 64);
        // The tolerance is 1e-12 on each of 64 samples, so the lattice must match the direct form
        // almost exactly, not just roughly.
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR(actual[i], expected[i], 1e-12) << i;
    }
}

TEST(FilterDesign, MatchedHighPassAt90HzAnd48kHz) {
    FilterCoefficients c;
    // The last argument is the sign. With -1.0 the feedback terms come out in the form
    // `directImpulse` subtracts.
    ASSERT_TRUE(designFilter(c, kFilterMatchedHighPass1, 48000.0, 90.0, 0.0, 1.0, -1.0));
    EXPECT_NEAR(c[0], 0.994137, 1e-6);
    EXPECT_NEAR(c[1], -0.994137, 1e-6);
    EXPECT_NEAR(c[2], -0.988288, 1e-6);
    EXPECT_EQ(c[3], 0.0);
    EXPECT_EQ(c[4], 0.0);
    // The corner is the -3 dB point (1/√2), and at Nyquist the digital filter equals the analog
    // first-order high-pass.
    EXPECT_NEAR(magnitude(direct(c), 48000.0, 90.0), std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(magnitude(direct(c), 48000.0, 24000.0), analogHighPass1(24000.0, 90.0), 1e-9);
}

TEST(FilterDesign, MatchedLowPassMeetsTheAnalogMagnitude) {
    FilterCoefficients c;
    ASSERT_TRUE(designFilter(c, kFilterMatchedLowPass2, 48000.0, 5128.0, 0.72, 1.0, -1.0));
    EXPECT_NEAR(magnitude(direct(c), 48000.0, 5128.0), 0.7206, 5e-5);
    EXPECT_NEAR(magnitude(direct(c), 48000.0, 23976.0), 0.0457, 5e-5);
    EXPECT_NEAR(magnitude(direct(c), 48000.0, 0.0), 1.0, 1e-9);

    // Corners far above Nyquist keep the analog magnitude at Nyquist and at DC.
    struct Corner {
        double fs, frequency, q;
    };
    for (const Corner& k :
         {Corner{48000, 410000, 0.712}, Corner{48000, 102900, 1.99}, Corner{96000, 83700, 3.33},
          Corner{44100, 73000, 0.5}, Corner{192000, 5128, 0.72}}) {
        const FilterCoefficients d = matchedLowPass2(k.fs, k.frequency, k.q, 1.0);
        EXPECT_NEAR(magnitude(direct(d), k.fs, 0.0), 1.0, 1e-9) << k.frequency;
        EXPECT_NEAR(magnitude(direct(d), k.fs, k.fs / 2), analogLowPass(k.fs / 2, k.frequency, k.q), 1e-6)
            << k.frequency;
    }
    // Nickel at 96 kHz lifts 48 kHz by about 3.2 dB.
    const FilterCoefficients nickel = matchedLowPass2(96000.0, 83700.0, 3.33, 1.0);
    // 20·log10 turns the linear gain at 48 kHz into decibels.
    EXPECT_NEAR(20.0 * std::log10(magnitude(direct(nickel), 96000.0, 48000.0)), 3.2, 0.05);
}

TEST(FilterDesign, IdentityAndUnknownTypesAndSign) {
    FilterCoefficients c;
    EXPECT_TRUE(designFilter(c, kFilterIdentity, 48000.0, 90.0, 0.7, 1.0, -1.0));
    EXPECT_EQ(c, (FilterCoefficients{1.0, 0.0, 0.0, 0.0, 0.0}));
    // Type 7 is not a known design. `designFilter` returns false and leaves c as the identity it
    // already held.
    EXPECT_FALSE(designFilter(c, 7, 48000.0, 90.0, 0.7, 1.0, -1.0));
    EXPECT_EQ(c, (FilterCoefficients{1.0, 0.0, 0.0, 0.0, 0.0}));
    FilterCoefficients plus;
    designFilter(plus, kFilterMatchedLowPass2, 48000.0, 1000.0, 0.7, 1.0, 1.0);
    designFilter(c, kFilterMatchedLowPass2, 48000.0, 1000.0, 0.7, 1.0, -1.0);
    // Flipping the sign negates only the feedback coefficients c[2] and c[4]; c[0] is unchanged.
    EXPECT_EQ(plus[2], -c[2]);
    EXPECT_EQ(plus[4], -c[4]);
    EXPECT_EQ(plus[0], c[0]);
}

// One row per harmonic set: the inputs h2 and h3 and the expected c1, c2, c3 and the bounds lo and
// hi.
struct ShaperCase {
    const char* name;
    double h2, h3;
    double c1, c2, c3, lo, hi;
};

class ShaperSets : public ::testing::TestWithParam<ShaperCase> {};

TEST_P(ShaperSets, ConvertsHarmonicsAndFindsTheTurningPoints) {
    const ShaperCase& s = GetParam();
    const ShaperCoefficients c = shaperFromHarmonics(s.h2, s.h3);
    EXPECT_NEAR(c.c1, s.c1, 1e-11) << s.name;
    EXPECT_NEAR(c.c2, s.c2, 1e-14) << s.name;
    EXPECT_NEAR(c.c3, s.c3, 1e-14) << s.name;
    EXPECT_NEAR(c.lo, s.lo, 1e-3) << s.name;
    EXPECT_NEAR(c.hi, s.hi, 1e-3) << s.name;
    // The bounds are where the slope of the polynomial vanishes.
    for (const double x : {c.lo, c.hi}) {
        // The identity row expects bounds of ±1000, where the slope is constant 1 and never
        // vanishes, so only bounds inside ±999 are checked as roots.
        if (std::fabs(x) < 999.0) {
            // This is the derivative of c1·x + c2·x² + c3·x³.
            EXPECT_NEAR(c.c1 + 2 * c.c2 * x + 3 * c.c3 * x * x, 0.0, 1e-9) << s.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sets, ShaperSets,
    ::testing::Values(ShaperCase{"optical", 1.2589254117941661e-05, -1.2589254117941674e-04, 1.00037767762,
                                 2.51826463221e-05, -0.000503735701767, -25.7122, 25.7455},
                      ShaperCase{"discrete", 0.001995262314968879, -6.30957344480193e-04, 1.00189287203,
                                 0.0039911804724, -0.00252465902848, -10.9865, 12.0404},
                      ShaperCase{"line", 4.466835921509635e-06, -3.9810717055349695e-05, 1.00011943215,
                                 8.93514009141e-06, -0.000159295215633, -45.7284, 45.7658},
                      ShaperCase{"iron", 3.9810717055349695e-05, -1.9952623149688788e-04, 1.00059857869,
                                 7.96345198882e-05, -0.000798367284531, -20.406, 20.473},
                      ShaperCase{"identity", 0.0, 0.0, 1.0, 0.0, 0.0, -1000.0, 1000.0}));

TEST(HarmonicShaper, BoundsWithoutARootKeepTheirValue) {
    double lo = -5.0, hi = 5.0;
    // Only a positive turning point: c1 + 2 c2 x = 0 at x = 2.
    ShaperCoefficients linear;
    linear.c1 = 1.0;
    linear.c2 = -0.25;
    // Slope 1 - 0.5·x is zero at x = 2. That root is positive, so only hi moves and lo stays at
    // -5.
    applyShaperBounds(lo, hi, linear);
    EXPECT_EQ(lo, -5.0);
    EXPECT_DOUBLE_EQ(hi, 2.0);
    // Complex roots count as none.
    ShaperCoefficients monotonic;
    monotonic.c1 = 1.0;
    monotonic.c3 = 0.1;
    lo = -7.0;
    hi = 7.0;
    // The slope 1 + 0.3·x² is positive for every real x, so both bounds keep the values passed in.
    applyShaperBounds(lo, hi, monotonic);
    EXPECT_EQ(lo, -7.0);
    EXPECT_EQ(hi, 7.0);
}

} // namespace
