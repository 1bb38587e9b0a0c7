/*
 * Checks the values the effect writes into the DSP host's fields whenever a parameter, the mode,
 * the host bypass or the rate changes. Each test calls attach(), which sets channels, rate and
 * block size, attaches the routing host and selects Stereo. It then moves parameters with setStep
 * or setValue and reads back static constants, ramp targets, outputs or int words by index.
 * Expected values are either quoted numbers or are recomputed here: filter magnitudes from the
 * five lattice words of a section, time constants from one-pole coefficients, and the optical
 * gains from the resistor ladders in opticalReference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "product/dsp/Oversampler.h"

#include "DSPTestFixture.h"

namespace {

using namespace dsptest;

constexpr double kFs = 48000.0;

// Float words against double references: relative tolerance of a float32 rounding and a bit.
void expectWord(float actual, double expected, const char* what) {
    // A float32 rounding is at most about 6e-8 relative, so 2e-7 leaves a little slack. The 1e-12
    // term keeps the tolerance above zero when the expected value is 0.
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 2e-7 + 1e-12) << what;
}

// Time constant in ms behind a one-pole coefficient.
double timeConstantMs(double coefficient, double fs) {
    // Inverts coefficient = 1 - exp(-1 / (fs * tau)). For example, at 48 kHz a coefficient of 1 -
    // exp(-1/48) gives ln(1 - c) = -1/48, so the result is 1000 / 1000 = 1 ms.
    return -1000.0 / (fs * std::log(1.0 - coefficient));
}

class CoefficientUpdate : public EffectFixture<> {
protected:
    // Lattice words are strided by the channel count. In stereo, base 4 with k = 1 reads words 5,
    // 7, 9, 11 and 13, taken as v0, v1, k1, v2 and k2.
    Direct section(int32_t base, int32_t k) {
        const int32_t c = channels();
        return fromLattice(constant(base + k), constant(base + k + c), constant(base + k + 2 * c),
                           constant(base + k + 3 * c), constant(base + k + 4 * c));
    }
};

TEST_F(CoefficientUpdate, ResourcesDescribeTheKernelsFields) {
    attach();
    TQDSPResourceRecord record;
    effect.describeDSPResources(record);
    EXPECT_EQ(record.getInt(0), 84);
    EXPECT_EQ(record.getInt(1), 357);
    EXPECT_EQ(record.getInt(2), 196);
    EXPECT_EQ(record.getInt(3), 0);
    // Both arenas hold a block at 4x whatever the setting: switching allocates nothing.
    EXPECT_EQ(record.getInt(4), Oversampling::scratchWords(2, 512));
    // (6 * 2 + 2) * 4 * 512 + 42 = 28714 words. The same count must also appear as the size of
    // scratch memory 6 that the host actually holds.
    EXPECT_EQ(record.getInt(5), (6 * 2 + 2) * 4 * 512 + 42);
    EXPECT_EQ(record.getFloat(7), 0.05f);
    EXPECT_EQ(dsp.getScratchMemory(6)->getWordCount(), (6 * 2 + 2) * 4 * 512 + 42);
    EXPECT_EQ(dsp.getFieldMemory(3)->getWordCount(), 357);

    // An arena beyond a 32-bit word count is refused, not wrapped.
    SteppedEffect huge;
    huge.setChannelConfig(2, 2);
    // With a block of 2^28 samples, the second arena alone would need 14 * 4 * 2^28, which is
    // about 1.5e10 words and is past 2^32. Both sizes therefore come back as -1.
    huge.setSampleRateAndBlockSize(1 << 28, 48000.0f);
    huge.describeDSPResources(record);
    EXPECT_EQ(record.getInt(4), -1);
    EXPECT_EQ(record.getInt(5), -1);
}

TEST_F(CoefficientUpdate, AttachWritesTheRateValues) {
    attach();
    // Word 1 is 1 / channel count: 0.5 here in stereo, and 1.0 in the mono test further down.
    expectWord(constant(1), 0.5, "1/C");
    expectWord(constant(2), 1.0 / kFs, "1/fs");
    expectWord(constant(3), 1.0 - std::exp(-0.2 / kFs), "flux leak");
    for (int32_t k = 0; k < 2; ++k) {
        // Input transformer: 0.635 Hz high-pass, 73 kHz low-pass, both matched to the analog curve.
        const double corner = std::sqrt(15.918684938517027) / (2.0 * std::numbers::pi);
        // A corner this low leaves little room in 32-bit coefficients.
        EXPECT_NEAR(magnitude(section(4, k), kFs, corner), std::sqrt(0.5), 1e-3);
        // The low-pass section at 84 must pass DC at unity and, at Nyquist, match a second-order
        // analog low-pass with Q 0.5 at 73 kHz.
        EXPECT_NEAR(magnitude(section(84, k), kFs, 0.0), 1.0, 1e-5);
        EXPECT_NEAR(magnitude(section(84, k), kFs, kFs / 2), analogLowPass(kFs / 2, 73000.0, 0.5), 1e-5);
        expectWord(constant(164 + k), kScale * 7.246376811594202, "input flux");
    }
    // The detector section is a single contiguous set of words at 220 to 224, not strided per
    // channel.
    const Direct detector =
        fromLattice(constant(220), constant(221), constant(222), constant(223), constant(224));
    EXPECT_NEAR(magnitude(detector, kFs, 5128.0), 0.7206, 1e-4);
    EXPECT_NEAR(magnitude(detector, kFs, 23976.0), 0.0457, 1e-4);

    const struct {
        int32_t index;
        double value;
    } table[] = {
        {225, 1.525},
        {226, 0.014699},
        {227, 53.64 / kFs},
        {228, 2.265e6 / kFs},
        {229, 4e-7},
        {238, 1.00037767762},
        {239, 2.51826463221e-05},
        {240, -0.000503735701767},
        {243, 10.15 / kScale},
        {324, kScale * 1.0011239534756722},
        {325, kScale * 0.6631445067822852},
        {326, 1.00189287203},
        {327, 0.0039911804724},
        {328, -0.00252465902848},
        {331, 1.00011943215},
        {332, 8.93514009141e-06},
        {333, -0.000159295215633},
        {348, 0.072},
        {349, 1.485},
        {350, 2.0 * std::sin(6.562771873173375 / kFs)},
        {351, 1.6014972},
        {353, 1.0 - std::exp(-1111.111111111111 / kFs)},
        {354, 1.0 - std::exp(-33.333333333333336 / kFs)},
    };
    // Relative tolerance of 1e-6, looser than expectWord, so the quoted digits of each row are
    // enough.
    for (const auto& row : table)
        EXPECT_NEAR(constant(row.index), row.value, std::fabs(row.value) * 1e-6) << row.index;
    // Shaper bounds, within the precision they are quoted with.
    EXPECT_NEAR(constant(241), -25.7122, 1e-3);
    EXPECT_NEAR(constant(242), 25.7455, 1e-3);
    EXPECT_NEAR(constant(329), -10.9865, 1e-3);
    EXPECT_NEAR(constant(330), 12.0404, 1e-3);
    EXPECT_NEAR(constant(334), -45.7284, 1e-3);
    EXPECT_NEAR(constant(335), 45.7658, 1e-3);
}

// The optical network recomputed here from the resistor ladders.
struct OpticalReference {
    double inputGain, thresholdScale, dividerB, makeUp, meterScale;
};

// The first `threshold` threshold resistors add to `upper` (starting at 10) and the rest to
// `lower`. Likewise the first `gain` gain resistors add to `top` (starting at 2700) and the rest
// to `rest`. Parallel combinations with 560k and 307190 and the 68100 scaling then give each
// value. Worked case, threshold 0: upper = 10, so f is about 9.99982, while lower is the sum of
// all 23, 109020. thresholdScale = f / (lower + f) is about 9.1716e-5, which is the value the
// defaults test expects at ramp 24.
OpticalReference opticalReference(int32_t threshold, int32_t gain, bool opticalIn, bool discreteIn,
                                  bool scIn) {
    static const double thr[23] = {750,  1100, 1500, 2100, 1780, 2210, 2700, 3400, 4320, 5360,  3090, 3480,
                                   3830, 4320, 4750, 5360, 6040, 6650, 7500, 8250, 9530, 10500, 10500};
    static const double gn[23] = {2100, 3830, 510,  549,  576,  620,  649,  681,  750,   750,   820,  887,
                                  2700, 3320, 3920, 4640, 5490, 6650, 7870, 9090, 10500, 12700, 18000};
    double upper = 10, lower = 0, top = 2700, rest = 0;
    for (int32_t i = 0; i < 23; ++i) {
        (i < threshold ? upper : lower) += thr[i];
        (i < gain ? top : rest) += gn[i];
    }
    const double f = upper * 560000 / (upper + 560000);
    // With the sidechain switch in, a fixed 100k replaces the ladder's lower leg.
    const double u = scIn ? 100000 : lower + f;
    const double j = top * 307190 / (top + 307190);
    const double s = rest + j;
    // This equals 68100 * (1/u + 1/s), the two legs taken as conductances.
    const double v = (u + s) * 68100 / (s * u);
    // The optical switch takes precedence. Only when it is out do the discrete and sidechain
    // switches choose the gain.
    const double in =
        opticalIn ? 0.8540828474185445
                  : (discreteIn ? (scIn ? 0.7816278045883296 : 0.7261059574351547) : 0.9300365147539602);
    return {in, f / (lower + f), 1 + v, j * 19.556777879278314 / s, v + 1.02724};
}

TEST_F(CoefficientUpdate, OpticalDefaultsMatchTheCircuit) {
    attach();
    setStep(index(0, kOpticalBypass), 1);
    setStep(index(0, kDiscreteBypass), 1);
    setStep(index(0, kOpticalThreshold), 0);
    setStep(index(0, kOpticalGain), 6);
    setStep(index(0, kSidechainFilter), 0);
    for (int32_t k = 0; k < 2; ++k) { // Stereo: both channels follow set 1
        // This is the threshold-0 divider ratio traced in opticalReference.
        EXPECT_NEAR(ramp(24 + k), 9.1716e-05, 1e-8);
        EXPECT_NEAR(ramp(40 + k), 2.306079, 1e-6);
        EXPECT_NEAR(ramp(48 + k), 2.057357, 1e-6);
        EXPECT_NEAR(constant(230 + k), 2.333319, 1e-6);
        // Ramp 32 holds the same 68100 that scales the divider in opticalReference.
        EXPECT_EQ(ramp(32 + k), 68100.0f);
        EXPECT_EQ(ramp(16 + k), 1.0f);
        EXPECT_EQ(ramp(56 + k), 1.0f);
        EXPECT_NEAR(ramp(0 + k), 0.8540828474185445, 1e-7);
    }
    // At step 23 every threshold resistor is in `upper`, so lower = 0 and the ratio f / (lower +
    // f) is exactly 1.
    setStep(index(0, kOpticalThreshold), 23);
    EXPECT_EQ(ramp(24), 1.0f);
}

TEST_F(CoefficientUpdate, OpticalNetworkFollowsEverySwitch) {
    attach();
    struct Setting {
        int32_t threshold, gain;
        bool optical, discrete, sidechain;
    };
    // Each setting flips a different combination of the three switches, so every branch of the
    // input-gain choice and the sidechain branch is reached at least once.
    for (const Setting& s : {Setting{5, 0, true, false, false}, Setting{12, 23, false, true, true},
                             Setting{20, 3, false, true, false}, Setting{1, 17, false, false, true}}) {
        setStep(index(0, kOpticalThreshold), s.threshold);
        setStep(index(0, kOpticalGain), s.gain);
        // The bools become step 0 or 1 of these two-step switches.
        setStep(index(0, kOpticalBypass), s.optical);
        setStep(index(0, kDiscreteBypass), s.discrete);
        setStep(index(0, kSidechainFilter), s.sidechain);
        const OpticalReference r = opticalReference(s.threshold, s.gain, s.optical, s.discrete, s.sidechain);
        expectWord(ramp(0), r.inputGain, "input gain");
        expectWord(ramp(24), r.thresholdScale, "threshold scale");
        expectWord(ramp(40), r.dividerB, "divider");
        expectWord(ramp(48), r.makeUp, "make-up");
        expectWord(constant(230), r.meterScale, "meter scale");
        EXPECT_EQ(ramp(16), s.optical ? 1.0f : 0.0f);
        EXPECT_EQ(ramp(56), s.discrete ? 1.0f : 0.0f);
    }
}

TEST_F(CoefficientUpdate, DiscreteThresholdAndGainLadders) {
    attach();
    struct Row {
        ChannelControl control;
        int32_t step;
        int32_t rampIndex;
        double value;
        double tolerance;
    };
    for (const Row& row :
         {Row{kDiscreteThreshold, 0, 64, 0.0089233, 1e-7}, Row{kDiscreteThreshold, 23, 64, 12.369, 1e-3},
          Row{kDiscreteGain, 6, 72, 1.2853885, 1e-7}, Row{kDiscreteGain, 0, 72, 0.3719313, 1e-7}}) {
        setStep(index(0, row.control), row.step);
        // In Stereo both channels follow set 1, so the channel 1 word must hold the same value.
        EXPECT_NEAR(ramp(row.rampIndex), row.value, row.tolerance) << row.control << " " << row.step;
        EXPECT_NEAR(ramp(row.rampIndex + 1), row.value, row.tolerance);
    }
    // A middle step from the formulas.
    setStep(index(0, kDiscreteThreshold), 11);
    // An 1100 ohm per step ladder split at the step: 11 steps above and 12 below.
    const double upper = 1100.0 * 11, lower = 1100.0 * 12;
    expectWord(ramp(64),
               0.33222591362126247 * std::exp(0.6631445067822852 * 1200000 * (upper - lower) /
                                              ((lower + upper) * 220000 + lower * upper)),
               "threshold 11");
    setStep(index(0, kDiscreteGain), 15);
    // Gain 15: t = 8 * 820 = 6560 and b = 7500 + 4860 + 2490 + 2460 = 17310.
    const double b = 7500 + 2 * 2430 + 10 * 249 + 3 * 820, t = 8 * 820;
    expectWord(ramp(72),
               0.9516998481129437 *
                   std::exp((b - t) * 1200000 * 1.0011239534756722 / ((t + b) * 470000 + t * b)),
               "gain 15");
}

TEST_F(CoefficientUpdate, RatioLines) {
    attach();
    setStep(index(0, kDiscreteRatio), 0);
    EXPECT_NEAR(constant(268), 2.02558, 1e-5);   // line 1 slope
    EXPECT_NEAR(constant(260), -0.121311, 1e-5); // line 1 offset
    EXPECT_NEAR(constant(252), 5.0, 1e-6);       // line 2 slope
    EXPECT_NEAR(constant(244), 0.0353611, 1e-7); // line 2 offset
    // At step 5 both lines carry the same slope of 100 and offset in both channels.
    setStep(index(0, kDiscreteRatio), 5);
    for (const int32_t i : {252, 253, 268, 269})
        EXPECT_NEAR(constant(i), 100.0, 1e-4);
    for (const int32_t i : {244, 245, 260, 261})
        EXPECT_NEAR(constant(i), 1.379084, 1e-6);
    // "3:1": one line, from the resistor pair.
    setStep(index(0, kDiscreteRatio), 2);
    // With the 402k and 3.48M pair the offset comes out near 0.1593 and the slope 5e-5 * 402000 =
    // 20.1. The second line copies the first.
    expectWord(constant(244), 12.0 * 402000 / (kScale * 3480000), "offset");
    expectWord(constant(252), 5e-5 * 402000, "slope");
    EXPECT_EQ(constant(260), constant(244));
    EXPECT_EQ(constant(268), constant(252));
}

TEST_F(CoefficientUpdate, AttackAndRecoverTimeConstants) {
    attach();
    const double attackMs[6] = {0.385, 1.27, 3.88, 12.5, 38.8, 126.9};
    const double recoverMs[6] = {80.9, 118.7, 230.2, 295.6, 431.3, 41.7};
    for (int32_t step = 0; step < 6; ++step) {
        setStep(index(0, kDiscreteAttack), step);
        // Tolerance is 0.5% of each quoted time.
        EXPECT_NEAR(timeConstantMs(constant(276), kFs), attackMs[step], attackMs[step] * 5e-3) << step;
        setStep(index(0, kDiscreteRecover), step);
        EXPECT_NEAR(timeConstantMs(constant(292), kFs), recoverMs[step], recoverMs[step] * 5e-3) << step;
    }
    // "Dual" (recover 5) charges the second capacitor and couples the two.
    setStep(index(0, kDiscreteAttack), 0);
    // 820 ohm times 6.8 uF is 5.576 ms.
    EXPECT_NEAR(timeConstantMs(constant(284), kFs), 820 * 6.8e-6 * 1000, 1e-3);
    EXPECT_NEAR(timeConstantMs(constant(300), kFs), 1833.0, 0.5);
    expectWord(constant(308), 1.0 - std::exp(-0.03770739064856712 / kFs), "leak 12");
    expectWord(constant(316), 1.0 - std::exp(-0.23378582202111614 / kFs), "leak 22");
    // Leaving Dual zeroes the coupling words 284, 300 and 308. Leak 22 is then set to fall by a
    // factor of 9 in 50 ms, a time constant of 50 / ln 9, about 22.76 ms.
    setStep(index(0, kDiscreteRecover), 2);
    EXPECT_EQ(constant(284), 0.0f);
    EXPECT_EQ(constant(300), 0.0f);
    EXPECT_EQ(constant(308), 0.0f);
    expectWord(constant(316), 1.0 - std::exp(-std::log(9.0) / (0.05 * kFs)), "leak 22");
}

TEST_F(CoefficientUpdate, TransformerColours) {
    attach();
    struct Colour {
        double highPass, lowPass, q, d, makeUp;
        double c1, c2, c3, lo, hi;
    };
    // Colours 0 and 2 leave the shaper at identity, with c1 = 1, c2 = c3 = 0 and bounds of
    // +/-1000. Only colour 1 curves.
    const Colour colours[3] = {
        {1.31, 410000, 0.712, 0.236, 1.0889300933334334, 1, 0, 0, -1000, 1000},
        {4.33, 102900, 1.99, 0.268, 1.0483347935810015, 1.00059857869, 7.96345198882e-05, -0.000798367284531,
         -20.406, 20.473},
        {1.57, 83700, 3.33, 0.146, 1.0715193052376064, 1, 0, 0, -1000, 1000},
    };
    for (int32_t step = 0; step < 3; ++step) {
        const Colour& c = colours[step];
        setStep(index(0, kTransformer), step);
        for (int32_t k = 0; k < 2; ++k) {
            EXPECT_NEAR(magnitude(section(44, k), kFs, c.highPass), std::sqrt(0.5), 1e-4) << step;
            EXPECT_NEAR(magnitude(section(124, k), kFs, kFs / 2), analogLowPass(kFs / 2, c.lowPass, c.q),
                        1e-4)
                << step;
            EXPECT_NEAR(magnitude(section(124, k), kFs, 0.0), 1.0, 1e-4) << step;
            expectWord(constant(172 + k), kScale / c.d, "flux");
            expectWord(ramp(8 + k), c.makeUp, "make-up");
            EXPECT_NEAR(constant(336 + k), c.c1, 1e-7);
            EXPECT_NEAR(constant(338 + k), c.c2, 1e-11);
            EXPECT_NEAR(constant(340 + k), c.c3, 1e-10);
            EXPECT_NEAR(constant(342 + k), c.lo, 1e-3);
            EXPECT_NEAR(constant(344 + k), c.hi, 1e-3);
        }
    }
    // Iron at 48 kHz lifts 24 kHz by about 0.4 dB.
    setStep(index(0, kTransformer), 1);
    // The matched low-pass of colour 1 peaks near Nyquist, so 24 kHz reads 0.42 dB +/- 0.02 above
    // unity.
    EXPECT_NEAR(20.0 * std::log10(magnitude(section(124, 0), kFs, 24000.0)), 0.42, 0.02);
}

TEST_F(CoefficientUpdate, ModeDecidesWhichSetEachChannelFollows) {
    attach();
    setStep(index(0, kDiscreteGain), 0);
    setStep(index(1, kDiscreteGain), 23);
    setStep(index(0, kMeterSelect), 0);
    setStep(index(1, kMeterSelect), 2);
    const float set1 = ramp(72);

    // In Dual Mono channel 1 follows set 2 (gain step 23), word 80 is 0 and int word 0 of field 3
    // holds the mode step 0.
    setStep(kMode, 0); // Dual Mono
    EXPECT_EQ(ramp(72), set1);
    EXPECT_GT(ramp(73), 3.0f);
    const float set2 = ramp(73);
    EXPECT_EQ(ramp(80), 0.0f);
    EXPECT_EQ(intWord(3, 0), 0);

    setStep(kMode, 1); // Stereo
    EXPECT_EQ(ramp(73), set1);
    EXPECT_EQ(ramp(80), 1.0f);
    EXPECT_EQ(intWord(3, 0), 1);
    // Meter selects stay per set whatever the mode.
    EXPECT_EQ(intWord(3, 346), 0);
    EXPECT_EQ(intWord(3, 347), 2);

    // Only the mapping changes: a stored value that was never announced is not picked up.
    effect.storeBankValue(effect.getCurrentBank(), index(1, kDiscreteGain), 0.0f);
    setStep(kMode, 0);
    EXPECT_EQ(ramp(73), set2);
}

TEST_F(CoefficientUpdate, MonoUsesSetOneOnly) {
    // One input and two outputs: the single-input case, where word 1 becomes 1 / 1.
    attach(1, 2);
    setStep(kMode, 0);
    setStep(index(0, kDiscreteGain), 6);
    setStep(index(1, kDiscreteGain), 23);
    EXPECT_NEAR(ramp(72), 1.2853885, 1e-6);
    EXPECT_EQ(ramp(73), 0.0f); // no second channel
    EXPECT_EQ(constant(1), 1.0f);
}

TEST_F(CoefficientUpdate, SidechainFilterOutIsTheIdentityWhateverTheFrequency) {
    attach();
    setStep(kMode, 0);
    setStep(index(0, kSidechainFilter), 0);
    setStep(index(1, kSidechainFilter), 1);
    for (const float value : {0.10835914f, 0.0f, 1.0f, 0.5f}) {
        setValue(kSidechainHPFreq, value);
        EXPECT_EQ(constant(180), 1.0f); // v0, v1, k1 of channel 0
        EXPECT_EQ(constant(182), 0.0f);
        EXPECT_EQ(constant(184), 0.0f);
        // The normalised value maps to 20 + 646 * value Hz, clamped to 20..666. The default
        // 0.10835914 gives 20 + 70 = 90 Hz.
        const double frequency = std::min(std::max(20.0 + 646.0 * static_cast<double>(value), 20.0), 666.0);
        const Direct d = section(180, 1);
        EXPECT_NEAR(magnitude(d, kFs, frequency), std::sqrt(0.5), 1e-5) << value;
        // At Nyquist the matched section must meet a first-order analog high-pass at the same
        // corner.
        EXPECT_NEAR(magnitude(d, kFs, kFs / 2), analogHighPass1(kFs / 2, frequency), 1e-5) << value;
    }
    // At the default (90 Hz) the section is the one the designer gives at 48 kHz.
    setValue(kSidechainHPFreq, 0.10835914f);
    const Direct d = section(180, 1);
    EXPECT_NEAR(d.b0, 0.994137, 2e-6);
    EXPECT_NEAR(d.a1, -0.988288, 2e-6);
    // Switching the filter in redesigns at the current frequency.
    setStep(index(0, kSidechainFilter), 1);
    EXPECT_NEAR(section(180, 0).b0, 0.994137, 2e-6);
}

TEST_F(CoefficientUpdate, GlobalValues) {
    attach();
    setStep(kHardwireBypass, 1);
    EXPECT_EQ(ramp(81), 1.0f);
    effect.setBypassed(true); // the host's bypass wins over the switch
    // Ramp 81 is the switch and not the host bypass: 1 only when the switch is in and the host has
    // not bypassed.
    EXPECT_EQ(ramp(81), 0.0f);
    effect.setBypassed(false);
    EXPECT_EQ(ramp(81), 1.0f);
    setStep(kHardwireBypass, 0);
    EXPECT_EQ(ramp(81), 0.0f);

    setValue(kMix, 0.37f);
    EXPECT_EQ(ramp(82), 0.37f);
    setStep(kKeyIn, 1);
    EXPECT_EQ(ramp(83), 1.0f);
    setValue(kVUReferenceLevel, 0.19952624f);
    // Word 352 is pi/2 divided by the reference. For 0.19952624 that is about 7.873.
    expectWord(constant(352), std::numbers::pi / 2 / static_cast<double>(0.19952624f), "VU scale");
    setValue(kVUReferenceLevel, 0.0f);
    // A zero reference is floored at 1e-6 before the division.
    expectWord(constant(352), std::numbers::pi / 2 / 1e-6, "VU scale floor");
}

TEST_F(CoefficientUpdate, ResetPresetsTheKernelStates) {
    attach();
    float* outputs = static_cast<float*>(dsp.getFieldPointer(kTQFieldOutput));
    // Every output word is preset to 7, so each 0 checked below must have been written by the
    // reset.
    for (int32_t i = 0; i < 192; ++i)
        outputs[i] = 7.0f;
    dsp.notify(kTQNotifyReset, -1, 0);
    for (int32_t k = 0; k < 2; ++k) {
        EXPECT_EQ(output(136 + k), 4e-7f);
        EXPECT_EQ(output(128 + k), 1.0f);
        EXPECT_EQ(output(160 + k), 1.0f);
        for (const int32_t base : {168, 176, 0, 8})
            EXPECT_EQ(output(base + k), 0.0f) << base;
    }
    for (int32_t i = 16; i < 128; ++i)
        EXPECT_EQ(output(i), 0.0f) << i;
    for (int32_t i = 144; i < 160; ++i)
        EXPECT_EQ(output(i), 0.0f) << i;
    // Meter states are not the reset's business, nor the spare channel slots.
    EXPECT_EQ(output(184), 7.0f);
    // Words 136 and 137 hold two channels. 138 is outside the channel slots and keeps the 7.
    EXPECT_EQ(output(136 + 2), 7.0f);
}

TEST_F(CoefficientUpdate, ARateChangeRecomputesEverythingThatDependsOnIt) {
    attach();
    setStep(index(0, kDiscreteAttack), 3);
    effect.setSampleRateAndBlockSize(512, 96000.0f);
    // Int word 3 of field 0 holds the rate as an integer.
    EXPECT_EQ(intWord(0, 3), 96000);
    expectWord(constant(2), 1.0 / 96000, "1/fs");
    // Attack step 3 stays at 12.5 ms because the coefficient is recomputed for 96 kHz, not kept
    // from 48 kHz.
    EXPECT_NEAR(timeConstantMs(constant(276), 96000.0), 12.5, 0.05);
    // The ramps start settled at their targets.
    for (int32_t i = 0; i < 84; ++i)
        EXPECT_EQ(word(kTQFieldRampStart, i), ramp(i)) << i;
}

} // namespace
