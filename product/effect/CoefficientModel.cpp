/*
 * Turns parameter steps and normalised values into the double-precision values the kernel reads,
 * by working through the resistor ladders, dividers and RC time constants of the modelled circuit.
 * computeRate stores the sample rate in fs_ and fills the values that depend only on rate and
 * channel count. computeTiming, computeTransformer and computeSidechain read that stored fs_, so
 * after a rate change they must run again to match it. Each per-set method writes only its own
 * fields of one SetValues, reached through mutableSet, which clamps the set index into 0..1. Steps
 * are clamped into their tables first, so an out-of-range step picks the nearest end entry.
 */
#include "product/effect/CoefficientModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VelmoranMC {

namespace {

// Resistor ladders and component values of the modelled circuit (ohms, farads).
constexpr double kOpticalThresholdLadder[23] = {750,  1100, 1500, 2100, 1780, 2210,  2700, 3400,
                                                4320, 5360, 3090, 3480, 3830, 4320,  4750, 5360,
                                                6040, 6650, 7500, 8250, 9530, 10500, 10500};
constexpr double kOpticalGainLadder[23] = {2100, 3830, 510,  549,  576,   620,   649,  681,
                                           750,  750,  820,  887,  2700,  3320,  3920, 4640,
                                           5490, 6650, 7870, 9090, 10500, 12700, 18000};
constexpr double kDiscreteGainLadder[23] = {2430, 2430, 249, 249, 249, 249, 249, 249, 249, 249, 249, 249,
                                            820,  820,  820, 820, 820, 820, 820, 820, 820, 820, 820};
constexpr double kRatioResistorA[6] = {100000, 332000, 402000, 499000, 560000, 2000000};
constexpr double kRatioResistorB[6] = {3900000, 3900000, 3480000, 3000000, 2700000, 2000000};
constexpr double kAttackResistor[6] = {820, 2700, 8250, 26700, 82500, 270000};
constexpr double kRecoverResistor[6] = {180000, 270000, 560000, 750000, 1200000, 90900};
constexpr double kTimingCapacitor = 4.7e-7;
constexpr int32_t kDualRecover = 5;

// Output transformer colours: Steel, Iron, Nickel.
struct TransformerConstants {
    double highPassHz;
    double lowPassHz;
    double lowPassQ;
    double fluxDivisor;
    double makeUp;
    double h2;
    double h3;
};
constexpr TransformerConstants kTransformers[3] = {
    {1.31, 410000.0, 0.712, 0.236, 1.0889300933334334, 0.0, 0.0},
    {4.33, 102900.0, 1.99, 0.268, 1.0483347935810015, 3.9810717055349695e-05, -1.9952623149688788e-04},
    {1.57, 83700.0, 3.33, 0.146, 1.0715193052376064, 0.0, 0.0},
};

constexpr double kLn9 = 2.1972245773362196;

// Clamps into 0..count-1; with count 24 a step of 30 gives 23 and -2 gives 0. The 23-entry ladders
// are split at the step, so 23 is valid: ladderSum(..., 0, 23) is the whole ladder and
// ladderSum(..., 23, 23) is zero.
int32_t clampStep(int32_t step, int32_t count) {
    return std::clamp(step, 0, count - 1);
}

// Sum of entries [first, last) of a ladder.
double ladderSum(const double* ladder, int32_t first, int32_t last) {
    double sum = 0.0;
    for (int32_t i = first; i < last; ++i)
        sum += ladder[i];
    return sum;
}

// Every call site passes two positive resistances, so the denominator is never zero.
double parallel(double a, double b) {
    return a * b / (a + b);
}

// One-pole coefficient of a time constant tau in seconds; an instant step for tau near zero.
double timeConstantCoefficient(double tau, double fs) {
    // With tau * fs equal to one sample the coefficient is 1 - e^-1, about 0.632; longer time
    // constants give smaller per-sample steps.
    return tau > 1e-14 ? 1.0 - std::exp(-1.0 / (tau * fs)) : 1.0;
}

// Designs a filter of the given type at rate fs and returns it converted to the lattice section
// form the kernel stores.
LatticeSection design(int32_t type, double fs, double frequency, double q) {
    FilterCoefficients coefficients;
    designFilter(coefficients, type, fs, frequency, q, 1.0, -1.0);
    return toLattice(coefficients);
}

} // namespace

void CoefficientModel::computeRate(double fs, int32_t channels) {
    // A non-finite or non-positive rate is ignored and the previous fs_ (44100 at first) is kept,
    // so the divisions below never see zero.
    if (std::isfinite(fs) && fs > 0.0) fs_ = fs;
    // From here on only the stored rate is used. At 48000, 50 ms is 2400 samples, so the
    // interpolator coefficient below is 1 - exp(-ln 9 / 2400).
    const double rate = fs_;
    RateValues& r = rate_;
    // Zero or negative channel counts give 0 rather than dividing by zero.
    r.inverseChannels = channels > 0 ? 1.0 / channels : 0.0;
    r.inverseRate = 1.0 / rate;
    r.fluxLeak = 1.0 - std::exp(-0.2 / rate);
    r.inputHighPass = toLattice(matchedHighPass1(rate, 15.918684938517027));
    r.inputLowPass = design(kFilterMatchedLowPass2, rate, 73000.0, 0.5);
    r.inputFlux = kModelScale * 7.246376811594202;
    r.detectorLowPass = design(kFilterMatchedLowPass2, rate, 5128.0, 0.72);
    r.driveScale = 1.525;
    r.driveOffset = 0.014699;
    r.lightCharge = 53.64 / rate;
    r.lightDischarge = 2.265e6 / rate;
    r.lightFloor = kLightFloor;
    r.opticalShaper = shaperFromHarmonics(1.2589254117941661e-05, -1.2589254117941674e-04);
    r.targetCeiling = 10.15 / kModelScale;
    r.gainExponentScale = kModelScale * 1.0011239534756722;
    r.detectorExponentScale = kModelScale * 0.6631445067822852;
    r.discreteShaper = shaperFromHarmonics(0.001995262314968879, -6.30957344480193e-04);
    r.lineShaper = shaperFromHarmonics(4.466835921509635e-06, -3.9810717055349695e-05);
    r.needleFloor = 0.072;
    r.needleEndStop = 1.485;
    r.needleStep = 2.0 * std::sin(6.562771873173375 / rate);
    r.needleDamping = 1.6014972;
    r.followerCharge = 1.0 - std::exp(-1111.111111111111 / rate);
    r.followerLeak = 1.0 - std::exp(-33.333333333333336 / rate);
    // A one-pole step whose 10 to 90 % rise takes 50 ms at one step per sample.
    r.interpolatorCoefficient = 1.0 - std::exp(-kLn9 / (0.05 * rate));
}

void CoefficientModel::computeOptical(int32_t set, const OpticalSettings& settings) {
    SetValues& v = mutableSet(set);
    // Each switch counts as In when its step is non-zero.
    const bool opticalIn = settings.opticalBypass != 0;
    const bool discreteIn = settings.discreteBypass != 0;
    const bool sidechainIn = settings.sidechainFilter != 0;

    // Input gain goes by precedence: the optical switch wins, then the discrete switch, whose
    // value also depends on the sidechain filter; only with neither In does the last value apply.
    if (opticalIn)
        v.inputGain = 0.8540828474185445;
    else if (discreteIn)
        v.inputGain = sidechainIn ? 0.7816278045883296 : 0.7261059574351547;
    else
        v.inputGain = 0.9300365147539602;

    // Threshold divider: the upper leg in parallel with 560k against the lower leg.
    const int32_t d = clampStep(settings.threshold, 24);
    // Entries below d form the upper leg and entries from d on form the lower leg, so d moves the
    // tap. With d 0, e is 10 and w is the whole ladder; with d 23, w is 0 and thresholdScale
    // becomes f / f = 1.
    const double e = 10.0 + ladderSum(kOpticalThresholdLadder, 0, d);
    const double w = ladderSum(kOpticalThresholdLadder, d, 23);
    const double f = parallel(e, 560000.0);
    const double thresholdScale = f / (w + f);
    // With the sidechain filter In, a fixed 100k replaces w + f in the gain divider below.
    const double u = sidechainIn ? 100000.0 : w + f;

    // Gain network against the 68.1k feedback resistor.
    const int32_t g = clampStep(settings.gain, 24);
    const double h = 2700.0 + ladderSum(kOpticalGainLadder, 0, g);
    const double j = parallel(h, 307190.0);
    const double s = ladderSum(kOpticalGainLadder, g, 23) + j;
    // Equals 68100 * (1/s + 1/u), which is the feedback resistor divided by s and u in parallel.
    const double divider = (u + s) * 68100.0 / (s * u);

    v.opticalIn = opticalIn ? 1.0 : 0.0;
    v.discreteIn = discreteIn ? 1.0 : 0.0;
    v.thresholdScale = thresholdScale;
    v.dividerA = 68100.0;
    v.dividerB = 1.0 + divider;
    // Scaled by j / s, the share of the gain network's resistance taken by its parallel part.
    v.opticalMakeUp = j * 19.556777879278314 / s;
    v.opticalMeterScale = divider + 1.02724;
}

void CoefficientModel::computeDiscreteThreshold(int32_t set, int32_t step) {
    // A whole step 0..23; the two legs always add up to 23 * 1100.
    const double a = clampStep(step, 24);
    const double upper = 1100.0 * a;
    const double lower = 1100.0 * (23.0 - a);
    // kModelScale is in both numerator and denominator and cancels. The exponent's sign follows
    // upper - lower: negative for steps up to 11 (12100 against 13200 at step 11) and positive
    // from step 12. The denominator is always positive.
    const double exponent = kModelScale * 0.6631445067822852 * 1200000.0 * (upper - lower) /
                            ((((lower + upper) * 220000.0) + lower * upper) * kModelScale);
    mutableSet(set).discreteScale = 0.33222591362126247 * std::exp(exponent);
}

void CoefficientModel::computeRatio(int32_t set, int32_t step) {
    SetValues& v = mutableSet(set);
    // Six ratio steps; both resistor tables are read at the same index.
    const int32_t i = clampStep(step, 6);
    const double a = kRatioResistorA[i];
    const double b = kRatioResistorB[i];
    v.line2Offset = 12.0 * a / (kModelScale * b);
    v.line2Slope = 5e-5 * a;
    // Both lines start out equal, so every ratio except the first has a single line.
    v.line1Offset = v.line2Offset;
    v.line1Slope = v.line2Slope;
    if (i == 0) {
        // The softest ratio has a knee: a second, gentler line below the first.
        const double e = 1.0 / (68100.0 + a);
        const double fed = a * 68100.0 * e;
        v.line1Slope = 3.4050000000000002 * a * e;
        v.line1Offset = (fed * (-2.032258064516129e-5) - 0.6 * a * e + 12.0 * fed / b) / kModelScale;
    }
}

void CoefficientModel::computeTiming(int32_t set, int32_t attackStep, int32_t recoverStep) {
    SetValues& v = mutableSet(set);
    // Attack and recover steps are clamped separately into their six-entry tables.
    const double attack = kAttackResistor[clampStep(attackStep, 6)];
    const int32_t recoverIndex = clampStep(recoverStep, 6);
    const double recover = kRecoverResistor[recoverIndex];
    const double fs = fs_;
    v.charge1 = timeConstantCoefficient(kTimingCapacitor * attack, fs);
    v.leak11 = timeConstantCoefficient(kTimingCapacitor * parallel(recover, 3900000.0), fs);
    // Only the last recover step drives the second charge and the extra leak terms; every other
    // step zeroes them, and leak22 then takes the same 50 ms 10-to-90 % step as the interpolator.
    if (recoverIndex == kDualRecover) {
        v.charge2 = timeConstantCoefficient(attack * 6.8e-6, fs);
        v.leak21 = timeConstantCoefficient(kTimingCapacitor * 3900000.0, fs);
        v.leak12 = 1.0 - std::exp(-0.03770739064856712 / fs);
        v.leak22 = 1.0 - std::exp(-0.23378582202111614 / fs);
    } else {
        v.charge2 = 0.0;
        v.leak21 = 0.0;
        v.leak12 = 0.0;
        v.leak22 = 1.0 - std::exp(-kLn9 / (0.05 * fs));
    }
}

void CoefficientModel::computeDiscreteGain(int32_t set, int32_t step) {
    const int32_t a = clampStep(step, 24);
    // The ladder is split at the step: b is 7500 plus the first a entries and t the rest. As with
    // the discrete threshold, kModelScale cancels and the exponent is negative while b is below t.
    const double b = 7500.0 + ladderSum(kDiscreteGainLadder, 0, a);
    const double t = ladderSum(kDiscreteGainLadder, a, 23);
    const double exponent = (b - t) * 1200000.0 * kModelScale * 1.0011239534756722 /
                            ((((t + b) * 470000.0) + t * b) * kModelScale);
    mutableSet(set).discreteMakeUp = 0.9516998481129437 * std::exp(exponent);
}

void CoefficientModel::computeTransformer(int32_t set, int32_t step) {
    SetValues& v = mutableSet(set);
    // Three transformer rows; any step above 2 uses the last row.
    const TransformerConstants& t = kTransformers[clampStep(step, 3)];
    // Built at the stored fs_, so a later rate change needs this recomputed.
    v.transformerHighPass = design(kFilterMatchedHighPass1, fs_, t.highPassHz, 0.0);
    v.transformerLowPass = design(kFilterMatchedLowPass2, fs_, t.lowPassHz, t.lowPassQ);
    v.transformerFlux = kModelScale / t.fluxDivisor;
    v.transformerMakeUp = t.makeUp;
    v.transformerShaper = shaperFromHarmonics(t.h2, t.h3);
}

void CoefficientModel::setMeterSelect(int32_t set, int32_t step) {
    mutableSet(set).meterSelect = clampStep(step, 3);
}

void CoefficientModel::computeSidechain(double frequencyValue, const bool filterIn[kNumSets]) {
    // Maps the normalised value linearly onto 20..666 Hz and clamps it there; 0.5 gives 343 Hz,
    // and values outside 0..1 stick at the ends.
    const double frequency = std::min(std::max(20.0 + 646.0 * frequencyValue, 20.0), 666.0);
    for (int32_t s = 0; s < kNumSets; ++s)
        sets_[s].sidechain = filterIn[s] ? design(kFilterMatchedHighPass1, fs_, frequency, 0.0)
                                         : design(kFilterIdentity, fs_, frequency, 0.0);
}

void CoefficientModel::computeBypass(bool hostBypassed, int32_t step) {
    // Host bypass forces 0 whatever the step; otherwise any non-zero step gives 1.
    global_.bypass = hostBypassed ? 0.0 : (step != 0 ? 1.0 : 0.0);
}

void CoefficientModel::setLink(int32_t step) {
    global_.link = step != 0 ? 1.0 : 0.0;
}

void CoefficientModel::setMix(double value) {
    global_.mix = value;
}

void CoefficientModel::setKeyIn(double value) {
    global_.keyIn = value;
}

void CoefficientModel::computeVUScale(double value) {
    // Values at or below 1e-6, including zero and negatives, are raised to 1e-6, so the result is
    // at most pi/2 * 1e6.
    const double reference = value > 1e-6 ? value : 1e-6;
    global_.vuScale = (std::numbers::pi / 2.0) / reference;
}

} // namespace VelmoranMC
