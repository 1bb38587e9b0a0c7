/*
 * Builds a kernel DSP context for tests out of plain word vectors, one per layout field, plus a
 * table of pointers to their storage that is passed to the processing callback. The settings
 * constructor sizes every field, builds the pointer table, then fill() works out filter sections,
 * shapers, detector and gain coefficients from fixed circuit values and writes them as float or
 * integer bits into the environment, ramp, static and output fields. The other constructors take
 * words as given and only rebuild the pointer table. run() cuts planar audio into host blocks and
 * calls the callback with the same context for each block, so kernel state carries from one block
 * to the next.
 */
#include "KernelContext.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

#include "product/dsp/VelmoranMCProcess.h"

namespace VelmoranMC::Testing {

namespace {

using namespace Layout;

constexpr double kScale = 8.70142984443495;
constexpr double kPi = std::numbers::pi;

// Direct-form coefficients, with a1 and a2 as denominator terms whose leading 1 is implied; a
// first-order design leaves b2 and a2 at zero.
struct Biquad {
    double b0, b1, a1, b2, a2;
};

// Lattice values v0, v1, k1, v2, k2 of a direct-form biquad.
std::vector<double> lattice(const Biquad& c) {
    // Worked example with {0.994, -0.994, -0.988, 0, 0}: k2 = 0, k1 = -0.988, v2 = 0, v1 = -0.994,
    // and v0 = 0.994 - 0.994 * 0.988 ≈ 0.0119. The steps must run in this order because v1 needs
    // k1 and v2, and v0 needs all four. a2 must not be -1, since k1 divides by 1 + a2.
    const double k2 = c.a2;
    const double k1 = c.a1 / (1.0 + c.a2);
    const double v2 = c.b2;
    const double v1 = c.b1 - k1 * (1.0 + k2) * v2;
    const double v0 = c.b0 - v1 * k1 - v2 * k2;
    return {v0, v1, k1, v2, k2};
}

// After lattice() this gives v0 = 1 with every other value 0, so the section passes its input
// through unchanged.
Biquad identity() {
    return {1.0, 0.0, 0.0, 0.0, 0.0};
}

// First-order high-pass matched to the analog one at the corner and at the Nyquist frequency.
Biquad matchedHighPass(double w0Squared, double fs) {
    // u is the analog high-pass magnitude at the Nyquist angle pi * fs, which is w / sqrt(w^2 +
    // w0^2).
    const double u = kPi * fs / std::sqrt(kPi * kPi * fs * fs + w0Squared);
    const double p = u * u / std::sqrt(2.0);
    const double x = std::tan(std::sqrt(w0Squared / (1.0 - p * p)) * p / (2.0 * fs));
    const double m = std::sqrt(u * u - p * p) * x / p;
    // b1 = -b0 puts a zero at DC. At z = -1 the gain (b0 - b1) / (1 - a1) simplifies to u, so the
    // digital Nyquist gain equals the analog value above.
    return {u / (1.0 + m), -u / (1.0 + m), (m - 1.0) / (m + 1.0), 0.0, 0.0};
}

// The corner is converted from Hz to rad/s and squared, because matchedHighPass takes w0 squared.
Biquad highPassAt(double f, double fs) {
    const double w0 = 2.0 * kPi * f;
    return matchedHighPass(w0 * w0, fs);
}

// A plain bilinear low-pass; corners near or above the Nyquist frequency give the identity.
Biquad lowPass(double f, double q, double fs) {
    // At 48 kHz the cut-off lies at 21600 Hz, so the 73000 Hz transformer low-pass and the
    // colours' 410000, 102900 and 83700 Hz low-passes all become identity sections.
    if (f >= 0.45 * fs) return identity();
    // w is the corner as a fraction of the sample rate in radians and alpha sets the resonance
    // from q. Every coefficient is divided by a0, so the leading denominator term is 1.
    const double w = 2.0 * kPi * f / fs;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double cw = std::cos(w);
    return {(1.0 - cw) / 2.0 / a0, (1.0 - cw) / a0, -2.0 * cw / a0, (1.0 - cw) / 2.0 / a0,
            (1.0 - alpha) / a0};
}

// Sums values[from] up to but not including values[to], so from == to gives 0.
double sumOf(const double* values, int from, int to) {
    return std::accumulate(values + from, values + to, 0.0);
}

// Each ladder has 23 steps. A switch position p splits it into the steps below p and the steps
// from p up, and fill() uses the two sums as the halves of a divider.
const double kThresholdLadder[23] = {750,  1100, 1500, 2100, 1780, 2210, 2700, 3400, 4320, 5360,  3090, 3480,
                                     3830, 4320, 4750, 5360, 6040, 6650, 7500, 8250, 9530, 10500, 10500};
const double kGainLadder[23] = {2100, 3830, 510,  549,  576,  620,  649,  681,  750,   750,   820,  887,
                                2700, 3320, 3920, 4640, 5490, 6650, 7870, 9090, 10500, 12700, 18000};
// These four tables are indexed by settings.ratio, settings.attack and settings.recover, each in
// the range 0 to 5.
const double kRatioA[6] = {100000, 332000, 402000, 499000, 560000, 2000000};
const double kRatioB[6] = {3900000, 3900000, 3480000, 3000000, 2700000, 2000000};
const double kAttack[6] = {820, 2700, 8250, 26700, 82500, 270000};
const double kRecover[6] = {180000, 270000, 560000, 750000, 1200000, 90900};

struct TransformerColour {
    double highPass, lowPass, q, d, makeup, h2, h3;
};
// Indexed by settings.transformer. Rows 0 and 2 have h2 = h3 = 0, so shaperFor returns the plain
// identity curve for them, with bounds of ±1000.
const TransformerColour kColours[3] = {
    {1.31, 410000, 0.712, 0.236, 1.0889300933334334, 0, 0},
    {4.33, 102900, 1.99, 0.268, 1.0483347935810015, 3.9810717055349695e-05, -1.9952623149688788e-04},
    {1.57, 83700, 3.33, 0.146, 1.0715193052376064, 0, 0},
};

struct Shaper {
    double c1, c2, c3, lo, hi;
};

// The cubic of a harmonic set (0, 1, h2, h3) and its turning points nearest to zero.
Shaper shaperFor(double h2, double h3) {
    const double a = 1.0001643499350519;
    // The cubic's coefficients come from the harmonic set: c1 = 1 - 3 h3, c2 = 2 a h2, c3 = 4 a^2
    // h3.
    Shaper s{1.0 - 3.0 * h3, 2.0 * a * h2, 4.0 * a * a * h3, -1000.0, 1000.0};
    // qa, qb and qc are the coefficients of the derivative c1 + 2 c2 x + 3 c3 x^2. Its roots are
    // the cubic's turning points.
    const double qa = 3.0 * s.c3, qb = 2.0 * s.c2, qc = s.c1;
    // If there is no cubic term, or the discriminant is negative, there are no turning points and
    // the bounds stay at ±1000.
    if (qa != 0.0) {
        const double disc = qb * qb - 4.0 * qa * qc;
        if (disc >= 0.0) {
            const double r1 = (-qb - std::sqrt(disc)) / (2.0 * qa);
            const double r2 = (-qb + std::sqrt(disc)) / (2.0 * qa);
            // lo is the largest negative root and hi the smallest positive root. A root on the
            // other side of zero, or at zero, falls back to ±1000. For the optical set (c1 ≈
            // 1.0004, c3 ≈ -5.04e-4) the roots lie near ±25.7, shifted slightly by c2.
            s.lo = std::max(r1 < 0 ? r1 : -1000.0, r2 < 0 ? r2 : -1000.0);
            s.hi = std::min(r1 > 0 ? r1 : 1000.0, r2 > 0 ? r2 : 1000.0);
        }
    }
    return s;
}

double coef(double tau, double fs) {
    // One-pole smoothing coefficient. For example, tau = 4.7e-7 * 8250 ≈ 3.88 ms at 48 kHz gives
    // tau * fs ≈ 186 and a coefficient of about 0.00536. A tau at or below 1e-14 gives 1, which
    // means follow at once and avoids dividing by a zero time.
    return tau > 1e-14 ? 1.0 - std::exp(-1.0 / (tau * fs)) : 1.0;
}

} // namespace

KernelContext::KernelContext(const KernelSettings& settings) : settings_(settings) {
    const int32_t sizes[kNumFields] = {
        kEnvironmentWords,
        kRampControlWords,
        kRampedValues,
        kStaticValues,
        kOutputValues,
        0,
        static_cast<int32_t>(scratchWords(settings.channels, settings.blockSize)),
        kRampedValues,
        kRampedValues,
        kRampedValues,
        kRampedValues,
        0};
    // Fields sized 0 still get one word, so every field has storage and a non-null data() pointer.
    for (int f = 0; f < kNumFields; ++f)
        fields_[f].assign(std::max(sizes[f], 1), 0u);
    // repoint() must come after the vectors are sized. fill() only overwrites words and never
    // moves them, so the pointers stay valid.
    repoint();
    fill();
}

KernelContext::KernelContext(int32_t channels, int32_t blockSize,
                             const std::vector<uint32_t> (&fields)[Layout::kNumFields]) {
    // Only channels and blockSize are taken from the arguments and the other settings keep their
    // defaults. fill() is not run, so the words are used exactly as given.
    settings_.channels = channels;
    settings_.blockSize = blockSize;
    for (int f = 0; f < kNumFields; ++f)
        fields_[f] = fields[f].empty() ? std::vector<uint32_t>(1, 0u) : fields[f];
    repoint();
}

KernelContext::KernelContext(const KernelContext& other) : settings_(other.settings_) {
    for (int f = 0; f < kNumFields; ++f)
        fields_[f] = other.fields_[f];
    // pointers_ is not copied. It is rebuilt here so that it points at this object's own vectors
    // rather than at other's.
    repoint();
}

void KernelContext::repoint() {
    // Entry f is the storage of field f. This must be rerun whenever a field vector is reassigned
    // or resized, because either can move its storage.
    pointers_.assign(kNumFields, nullptr);
    for (int f = 0; f < kNumFields; ++f)
        pointers_[f] = fields_[f].data();
}

void KernelContext::setStatic(int index, float value) {
    // Float and integer values share the static field as raw bits. A reader must know which kind a
    // slot holds, because staticValue() reinterprets the bits as float.
    fields_[kFieldStatic][index] = std::bit_cast<uint32_t>(value);
}
void KernelContext::setStaticInt(int index, int32_t value) {
    fields_[kFieldStatic][index] = static_cast<uint32_t>(value);
}
void KernelContext::setRampTarget(int index, float value) {
    fields_[kFieldRampTarget][index] = std::bit_cast<uint32_t>(value);
}
void KernelContext::settleRamp(int index, float value) {
    // Target, previous and start all hold the same bits, and with zero increment and weight 1.0f
    // the ramp stays put until a new target is set.
    const uint32_t word = std::bit_cast<uint32_t>(value);
    fields_[kFieldRampTarget][index] = word;
    fields_[kFieldRampPrevious][index] = word;
    fields_[kFieldRampStart][index] = word;
    fields_[kFieldRampIncrement][index] = 0u;
    fields_[kFieldRampWeight][index] = std::bit_cast<uint32_t>(1.0f);
}
float KernelContext::rampStart(int index) const {
    return std::bit_cast<float>(fields_[kFieldRampStart][index]);
}
float KernelContext::rampIncrement(int index) const {
    return std::bit_cast<float>(fields_[kFieldRampIncrement][index]);
}
float KernelContext::staticValue(int index) const {
    return std::bit_cast<float>(fields_[kFieldStatic][index]);
}
float KernelContext::output(int index) const {
    return std::bit_cast<float>(fields_[kFieldOutput][index]);
}
int32_t KernelContext::outputInt(int index) const {
    return static_cast<int32_t>(fields_[kFieldOutput][index]);
}
void KernelContext::setOutput(int index, float value) {
    fields_[kFieldOutput][index] = std::bit_cast<uint32_t>(value);
}
int32_t KernelContext::rampPosition() const {
    return static_cast<int32_t>(fields_[kFieldRampControl][kRampPosition]);
}

void KernelContext::fill() {
    const KernelSettings& s = settings_;
    const int C = s.channels;
    const double fs = s.sampleRate;
    auto put = [this](int index, double value) { setStatic(index, static_cast<float>(value)); };
    // Coefficient j of channel k goes to base + j * C + k. With C = 2, v0 for channels 0 and 1
    // sits at base and base + 1, and v1 at base + 2 and base + 3.
    auto putSection = [&](int base, const Biquad& design, int k) {
        const std::vector<double> v = lattice(design);
        for (int j = 0; j < 5; ++j)
            put(base + j * C + k, v[j]);
    };

    fields_[kFieldEnvironment][kEnvInputChannels] = static_cast<uint32_t>(C);
    fields_[kFieldEnvironment][kEnvOutputChannels] = static_cast<uint32_t>(C);
    fields_[kFieldEnvironment][kEnvSampleRate] = static_cast<uint32_t>(fs);
    fields_[kFieldRampControl][kRampPosition] = 0;
    fields_[kFieldRampControl][kRampPeriod] = static_cast<uint32_t>(s.period);
    // The factor is 1 / period as float bits, for example about 4.1667e-4 for 2400. period must be
    // positive.
    fields_[kFieldRampControl][kRampFactor] = std::bit_cast<uint32_t>(1.0f / static_cast<float>(s.period));
    fields_[kFieldRampControl][kRampCount] = kRampedValues;
    // Every ramp starts settled at 0. The per-channel and shared ramps are overwritten with real
    // values further down.
    for (int i = 0; i < kRampedValues; ++i)
        settleRamp(i, 0.0f);

    setStaticInt(kStaticLinkSwitch, s.stereo ? 1 : 0);
    put(kStaticInverseChannels, 1.0 / C);
    put(kStaticInverseSampleRate, 1.0 / fs);
    put(kStaticFluxLeak, 1.0 - std::exp(-0.2 / fs));
    // Unlike putSection, the detector low-pass is not per channel: its five lattice values sit in
    // consecutive words.
    for (int j = 0; j < 5; ++j)
        put(kStaticDetectorLowPass + j, lattice(lowPass(5128.0, 0.72, fs))[j]);
    put(kStaticDriveScale, 1.525);
    put(kStaticDriveOffset, 0.014699);
    put(kStaticLightCharge, 53.64 / fs);
    put(kStaticLightDischarge, 2.265e6 / fs);
    put(kStaticLightFloor, 4e-7);
    const Shaper optical = shaperFor(1.2589254117941661e-05, -1.2589254117941674e-04);
    const Shaper discrete = shaperFor(0.001995262314968879, -6.30957344480193e-04);
    const Shaper line = shaperFor(4.466835921509635e-06, -3.9810717055349695e-05);
    const Shaper* shapers[3] = {&optical, &discrete, &line};
    const int shaperBase[3] = {kStaticOpticalShaper, kStaticDiscreteShaper, kStaticLineShaper};
    // Each stage shaper takes five consecutive words: c1, c2, c3, lo, hi.
    for (int i = 0; i < 3; ++i) {
        put(shaperBase[i], shapers[i]->c1);
        put(shaperBase[i] + 1, shapers[i]->c2);
        put(shaperBase[i] + 2, shapers[i]->c3);
        put(shaperBase[i] + 3, shapers[i]->lo);
        put(shaperBase[i] + 4, shapers[i]->hi);
    }
    put(kStaticTargetCeiling, 10.15 / kScale);
    put(kStaticGainExponentScale, kScale * 1.0011239534756722);
    put(kStaticDetectorExponentScale, kScale * 0.6631445067822852);
    setStaticInt(kStaticMeterSelect, s.meterSelect[0]);
    setStaticInt(kStaticMeterSelect + 1, s.meterSelect[1]);
    put(kStaticNeedleFloor, 0.072);
    put(kStaticNeedleEndStop, 1.485);
    put(kStaticNeedleStep, 2.0 * std::sin(6.562771873173375 / fs));
    put(kStaticNeedleDamping, 1.6014972);
    put(kStaticVUScale, (kPi / 2.0) / s.vuReference);
    put(kStaticFollowerCharge, 1.0 - std::exp(-1111.111111111111 / fs));
    put(kStaticFollowerLeak, 1.0 - std::exp(-33.333333333333336 / fs));

    // Optical network.
    const int D = s.opticalThreshold;
    // With the default D = 12: E = 10 + 31790 = 31800 and W = 77230. F is E in parallel with
    // 560000, about 30092, so t = F / (W + F) ≈ 0.280.
    const double E = 10.0 + sumOf(kThresholdLadder, 0, D);
    const double W = sumOf(kThresholdLadder, D, 23);
    const double F = E * 560000.0 / (E + 560000.0);
    const double t = F / (W + F);
    // With sidechainIn set, the divider's source side is fixed at 100000 instead of W + F.
    const double U = s.sidechainIn ? 100000.0 : W + F;
    const int G = s.opticalGain;
    const double H = 2700.0 + sumOf(kGainLadder, 0, G);
    double S = sumOf(kGainLadder, G, 23);
    const double J = H * 307190.0 / (H + 307190.0);
    S += J;
    // Algebraically V = 68100 * (1 / S + 1 / U), where S already includes J, the lower gain half
    // in parallel with 307190.
    const double V = (U + S) * 68100.0 / (S * U);
    // opticalIn takes precedence. sidechainIn only changes the value when the discrete stage is in
    // and the optical stage is not.
    const double inputGain = s.opticalIn    ? 0.8540828474185445
                             : s.discreteIn ? (s.sidechainIn ? 0.7816278045883296 : 0.7261059574351547)
                                            : 0.9300365147539602;

    // Discrete stage.
    const double Cr = 1100.0 * s.discreteThreshold;
    const double Dr = 1100.0 * (23 - s.discreteThreshold);
    const double discreteT =
        0.33222591362126247 * std::exp(kScale * 0.6631445067822852 * 1200000.0 * (Cr - Dr) /
                                       ((((Dr + Cr) * 220000.0) + Dr * Cr) * kScale));
    const double A = kRatioA[s.ratio];
    const double B = kRatioB[s.ratio];
    const double line2Offset = 12.0 * A / (kScale * B);
    const double line2Slope = 5e-5 * A;
    double line1Offset = line2Offset;
    double line1Slope = line2Slope;
    if (s.ratio == 0) {
        const double e = 1.0 / (68100.0 + A);
        line1Slope = 3.4050000000000002 * A * e;
        line1Offset =
            (A * 68100.0 * e * (-2.032258064516129e-5) - 0.6 * A * e + 12.0 * (A * 68100.0 * e) / B) / kScale;
    }
    const double c = 4.7e-7;
    const double Ra = kAttack[s.attack];
    const double Rr = kRecover[s.recover];
    // Recover step 5 switches on a second charge/leak pair. Otherwise charge2, leak21 and leak12
    // are 0. leak22 is then set so that (1 - leak22) raised to the power 0.05 * fs equals exp(-ln
    // 9) = 1/9, a fall to one ninth in 0.05 s.
    const bool dual = s.recover == 5;
    const double charge1 = coef(c * Ra, fs);
    // The recovery time constant uses Rr in parallel with 3900000.
    const double leak11 = coef(c * Rr * 3900000.0 / (Rr + 3900000.0), fs);
    const double charge2 = dual ? coef(Ra * 6.8e-6, fs) : 0.0;
    const double leak21 = dual ? coef(c * 3900000.0, fs) : 0.0;
    const double leak12 = dual ? 1.0 - std::exp(-0.03770739064856712 / fs) : 0.0;
    const double leak22 =
        dual ? 1.0 - std::exp(-0.23378582202111614 / fs) : 1.0 - std::exp(-std::log(9.0) / (0.05 * fs));
    // Step values are 2430 for steps 0 to 1, 249 for steps 2 to 11 and 820 for steps 12 to 22. The
    // default gain 6 gives gainB = 7500 + 4860 + 996 = 13356 and gainT = 1494 + 9020 = 10514.
    auto discreteLadder = [](int from, int to) {
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += i < 2 ? 2430.0 : (i < 12 ? 249.0 : 820.0);
        return sum;
    };
    const double gainB = 7500.0 + discreteLadder(0, s.discreteGain);
    const double gainT = discreteLadder(s.discreteGain, 23);
    const double discreteMakeup =
        0.9516998481129437 * std::exp((gainB - gainT) * 1200000.0 * kScale * 1.0011239534756722 /
                                      ((((gainT + gainB) * 470000.0) + gainT * gainB) * kScale));

    const TransformerColour& colour = kColours[s.transformer];
    const Shaper outputShaper = shaperFor(colour.h2, colour.h3);

    // Sections and per-channel statics use the channel-interleaved layout of putSection. The
    // second transformer stage sits at fixed offsets from the first.
    for (int k = 0; k < C; ++k) {
        putSection(kStaticTransformerHighPass, matchedHighPass(15.918684938517027, fs), k);
        putSection(kStaticTransformerLowPass, lowPass(73000.0, 0.5, fs), k);
        put(kStaticFluxSensitivity + k, kScale * 7.246376811594202);
        putSection(kStaticTransformerHighPass + 40, highPassAt(colour.highPass, fs), k);
        putSection(kStaticTransformerLowPass + 40, lowPass(colour.lowPass, colour.q, fs), k);
        put(kStaticFluxSensitivity + 8 + k, kScale / colour.d);
        putSection(kStaticSidechainHighPass,
                   s.sidechainIn ? highPassAt(s.sidechainFrequency, fs) : identity(), k);
        put(kStaticOpticalMeterScale + k, V + 1.02724);
        put(kStaticLine2Offset + k, line2Offset);
        put(kStaticLine2Slope + k, line2Slope);
        put(kStaticLine1Offset + k, line1Offset);
        put(kStaticLine1Slope + k, line1Slope);
        put(kStaticCharge1 + k, charge1);
        put(kStaticCharge2 + k, charge2);
        put(kStaticLeak11 + k, leak11);
        put(kStaticLeak21 + k, leak21);
        put(kStaticLeak12 + k, leak12);
        put(kStaticLeak22 + k, leak22);
        // The output shaper has slots for channels 0 and 1 only, so any further channel gets no
        // entry.
        if (k < 2) {
            put(kStaticOutputShaperC1 + k, outputShaper.c1);
            put(kStaticOutputShaperC2 + k, outputShaper.c2);
            put(kStaticOutputShaperC3 + k, outputShaper.c3);
            put(kStaticOutputShaperLo + k, outputShaper.lo);
            put(kStaticOutputShaperHi + k, outputShaper.hi);
        }

        // Each channel's ramps are settled at their computed values, so the first processed block
        // starts with them already at rest.
        settleRamp(kRampInputGain + k, static_cast<float>(inputGain));
        settleRamp(kRampMakeupGain + k, static_cast<float>(colour.makeup));
        settleRamp(kRampOpticalIn + k, s.opticalIn ? 1.0f : 0.0f);
        settleRamp(kRampOpticalThreshold + k, static_cast<float>(t));
        settleRamp(kRampOpticalDividerA + k, 68100.0f);
        settleRamp(kRampOpticalDividerB + k, static_cast<float>(1.0 + V));
        settleRamp(kRampOpticalMakeup + k, static_cast<float>(J * 19.556777879278314 / S));
        settleRamp(kRampDiscreteIn + k, s.discreteIn ? 1.0f : 0.0f);
        settleRamp(kRampDiscreteThreshold + k, static_cast<float>(discreteT));
        settleRamp(kRampDiscreteGain + k, static_cast<float>(discreteMakeup));

        // Light starts at the same 4e-7 floor as kStaticLightFloor, and the two gain memories
        // start at unity.
        setOutput(kOutLight + k, 4e-7f);
        setOutput(kOutPreviousOpticalGain + k, 1.0f);
        setOutput(kOutFeedbackGain + k, 1.0f);
    }
    // These ramps are shared by all channels and are set once, after the loop.
    settleRamp(kRampLink, s.stereo ? 1.0f : 0.0f);
    settleRamp(kRampHardwireBypass, s.hardwireIn ? 1.0f : 0.0f);
    settleRamp(kRampMix, static_cast<float>(s.mix));
    settleRamp(kRampKeyIn, static_cast<float>(s.keyIn));
}

KernelContext::Channels KernelContext::run(const Channels& main, const Channels& key,
                                           const std::vector<int32_t>& blockSizes, Callback callback) {
    // When no callback is given, the product's own processCallback is used.
    if (!callback) callback = &VelmoranMC::processCallback;
    const int C = settings_.channels;
    // The frame count comes from main[0], and no frames are processed if main is empty. main must
    // hold at least C channels of that length.
    const size_t frames = main.empty() ? 0 : main[0].size();
    Channels out(C, std::vector<float>(frames, 0.0f));
    std::vector<float*> inputs(2 * C);
    std::vector<float*> outputs(C);
    // The inputs are copied because the callback takes non-const float pointers. key is padded
    // with silent channels up to C.
    Channels mainCopy = main;
    Channels keyCopy = key;
    keyCopy.resize(C, std::vector<float>(frames, 0.0f));
    size_t done = 0;
    size_t block = 0;
    while (done < frames) {
        // Block sizes repeat in turn and the last block is cut to what remains. For example, {512,
        // 100} over 1000 frames gives 512, 100 and 388. blockSizes must be non-empty and its sizes
        // positive.
        const size_t count =
            std::min<size_t>(static_cast<size_t>(blockSizes[block % blockSizes.size()]), frames - done);
        ++block;
        for (int k = 0; k < C; ++k) {
            // Main channel k goes to inputs[k] and key channel k to inputs[C + k]. All pointers
            // are advanced by done frames.
            inputs[k] = mainCopy[k].data() + done;
            inputs[C + k] = keyCopy[k].data() + done;
            outputs[k] = out[k].data() + done;
        }
        // Every block gets the same context, so filter, ramp and meter state persists between
        // calls.
        callback(context(), inputs.data(), outputs.data(), static_cast<int32_t>(count));
        done += count;
    }
    return out;
}

} // namespace VelmoranMC::Testing
