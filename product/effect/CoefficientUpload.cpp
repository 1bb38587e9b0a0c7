/*
 * Writes the model's values into the DSP's fields. Values the kernel glides to go out as ramped
 * floats, coefficients and switches as static doubles and ints, and filter and stage state resets
 * as output-kind writes. Per-channel values live at base + channel, and a filter section's five
 * values are interleaved across channels at a stride of channels_. Each per-set writer reaches
 * only the channels that setOfChannel maps to that set, so model set 1 reaches per-channel fields
 * only for the second channel of a dual-mono stereo layout. allChannelGroups writes both sets and
 * then the sidechain, while rateValues, the global writers and resetStates are each called on
 * their own.
 */
#include "product/effect/CoefficientUpload.h"

#include <algorithm>

#include "framework/dsp/TQDSPFloatInterface.h"
#include "product/dsp/DSPLayout.h"

namespace VelmoranMC {

using namespace Layout;

namespace {

constexpr int32_t kSectionValues = 5;
// The output transformer's sections and flux sit one stage further on than the input's.
constexpr int32_t kOutputStageStatic = 40;
constexpr int32_t kOutputStageFlux = 8;
// The output transformer shaper has room for two channels only.
constexpr int32_t kTransformerShaperChannels = 2;

} // namespace

CoefficientUpload::CoefficientUpload(TQDSPFloatInterface& dsp, const CoefficientModel& model,
                                     int32_t channels, bool dualMono)
    : dsp_(dsp), model_(model), channels_(std::clamp(channels, 0, kMaxChannels)), dualMono_(dualMono) {}

int32_t CoefficientUpload::setOfChannel(int32_t channel, int32_t channels, bool dualMono) {
    // Only channel 1 of a two-channel dual-mono layout uses set 1; mono, linked stereo and any
    // wider layout put every channel on set 0.
    return channels == 2 && channel == 1 && dualMono ? 1 : 0;
}

template <typename Write> void CoefficientUpload::forChannelsOf(int32_t set, Write write) {
    // Hands the set's values to write for each matching channel. For set 1 outside dual mono the
    // loop matches no channel and writes nothing.
    for (int32_t k = 0; k < channels_; ++k)
        if (setOfChannel(k, channels_, dualMono_) == set) write(k, model_.set(set));
}

void CoefficientUpload::ramp(int32_t index, double value) {
    // Narrowed to float for the ramped kind; the static values below keep double precision.
    dsp_.setFloat(index, TQDSPValueKind::kRamped, static_cast<float>(value), 1.0f);
}

void CoefficientUpload::constant(int32_t index, double value) {
    dsp_.setDouble(index, TQDSPValueKind::kStatic, value);
}

void CoefficientUpload::section(int32_t base, int32_t channel, const LatticeSection& values) {
    // Value j of channel k sits at base + k + j * channels_. With two channels, channel 1 of a
    // section at base B fills B+1, B+3, B+5, B+7 and B+9.
    for (int32_t j = 0; j < kSectionValues; ++j)
        constant(base + channel + j * channels_, values[static_cast<size_t>(j)]);
}

void CoefficientUpload::shaper(int32_t base, const ShaperCoefficients& s) {
    // The order c1, c2, c3, lo, hi is the order of the five consecutive words from base.
    const double values[5] = {s.c1, s.c2, s.c3, s.lo, s.hi};
    for (int32_t i = 0; i < 5; ++i)
        constant(base + i, values[i]);
}

void CoefficientUpload::rateValues() {
    const RateValues& r = model_.rate();
    constant(kStaticInverseChannels, r.inverseChannels);
    constant(kStaticInverseSampleRate, r.inverseRate);
    constant(kStaticFluxLeak, r.fluxLeak);
    // The input transformer filters and flux come from rate values only, so every channel gets the
    // same section and sensitivity.
    for (int32_t k = 0; k < channels_; ++k) {
        section(kStaticTransformerHighPass, k, r.inputHighPass);
        section(kStaticTransformerLowPass, k, r.inputLowPass);
        constant(kStaticFluxSensitivity + k, r.inputFlux);
    }
    // The detector low-pass is shared: five consecutive words, not interleaved by channel.
    for (int32_t j = 0; j < kSectionValues; ++j)
        constant(kStaticDetectorLowPass + j, r.detectorLowPass[static_cast<size_t>(j)]);
    constant(kStaticDriveScale, r.driveScale);
    constant(kStaticDriveOffset, r.driveOffset);
    constant(kStaticLightCharge, r.lightCharge);
    constant(kStaticLightDischarge, r.lightDischarge);
    constant(kStaticLightFloor, r.lightFloor);
    shaper(kStaticOpticalShaper, r.opticalShaper);
    constant(kStaticTargetCeiling, r.targetCeiling);
    constant(kStaticGainExponentScale, r.gainExponentScale);
    constant(kStaticDetectorExponentScale, r.detectorExponentScale);
    shaper(kStaticDiscreteShaper, r.discreteShaper);
    shaper(kStaticLineShaper, r.lineShaper);
    constant(kStaticNeedleFloor, r.needleFloor);
    constant(kStaticNeedleEndStop, r.needleEndStop);
    constant(kStaticNeedleStep, r.needleStep);
    constant(kStaticNeedleDamping, r.needleDamping);
    constant(kStaticFollowerCharge, r.followerCharge);
    constant(kStaticFollowerLeak, r.followerLeak);
}

void CoefficientUpload::optical(int32_t set) {
    forChannelsOf(set, [&](int32_t k, const SetValues& v) {
        ramp(kRampInputGain + k, v.inputGain);
        ramp(kRampOpticalIn + k, v.opticalIn);
        ramp(kRampOpticalThreshold + k, v.thresholdScale);
        ramp(kRampOpticalDividerA + k, v.dividerA);
        ramp(kRampOpticalDividerB + k, v.dividerB);
        ramp(kRampOpticalMakeup + k, v.opticalMakeUp);
        ramp(kRampDiscreteIn + k, v.discreteIn);
        // The meter scale is written as a static value, while the other optical values ramp.
        constant(kStaticOpticalMeterScale + k, v.opticalMeterScale);
    });
}

void CoefficientUpload::discreteThreshold(int32_t set) {
    forChannelsOf(set,
                  [&](int32_t k, const SetValues& v) { ramp(kRampDiscreteThreshold + k, v.discreteScale); });
}

void CoefficientUpload::ratio(int32_t set) {
    forChannelsOf(set, [&](int32_t k, const SetValues& v) {
        constant(kStaticLine2Offset + k, v.line2Offset);
        constant(kStaticLine2Slope + k, v.line2Slope);
        constant(kStaticLine1Offset + k, v.line1Offset);
        constant(kStaticLine1Slope + k, v.line1Slope);
    });
}

void CoefficientUpload::timing(int32_t set) {
    forChannelsOf(set, [&](int32_t k, const SetValues& v) {
        constant(kStaticCharge1 + k, v.charge1);
        constant(kStaticCharge2 + k, v.charge2);
        constant(kStaticLeak11 + k, v.leak11);
        constant(kStaticLeak21 + k, v.leak21);
        constant(kStaticLeak12 + k, v.leak12);
        constant(kStaticLeak22 + k, v.leak22);
    });
}

void CoefficientUpload::discreteGain(int32_t set) {
    forChannelsOf(set, [&](int32_t k, const SetValues& v) { ramp(kRampDiscreteGain + k, v.discreteMakeUp); });
}

void CoefficientUpload::transformer(int32_t set) {
    forChannelsOf(set, [&](int32_t k, const SetValues& v) {
        // Uses the input transformer's layout bases, moved on by the output stage offsets.
        section((kStaticTransformerHighPass + kOutputStageStatic), k, v.transformerHighPass);
        section((kStaticTransformerLowPass + kOutputStageStatic), k, v.transformerLowPass);
        constant((kStaticFluxSensitivity + kOutputStageFlux) + k, v.transformerFlux);
        ramp(kRampMakeupGain + k, v.transformerMakeUp);
        // Beyond two channels these words would land on the neighbouring coefficient groups.
        if (k >= kTransformerShaperChannels) return;
        // The return above ends only this channel's call, so the sections, flux and ramp are still
        // written for every channel.
        constant(kStaticOutputShaperC1 + k, v.transformerShaper.c1);
        constant(kStaticOutputShaperC2 + k, v.transformerShaper.c2);
        constant(kStaticOutputShaperC3 + k, v.transformerShaper.c3);
        constant(kStaticOutputShaperLo + k, v.transformerShaper.lo);
        constant(kStaticOutputShaperHi + k, v.transformerShaper.hi);
    });
}

void CoefficientUpload::meterSelect(int32_t set) {
    // Written once per set at kStaticMeterSelect + set rather than per channel, so set 1's word is
    // written even when no channel uses that set.
    dsp_.setInt(kStaticMeterSelect + set, model_.set(set).meterSelect, TQDSPValueKind::kStatic);
}

void CoefficientUpload::sidechain() {
    // The two sets split the channels between them, so together the two passes write every
    // channel's section once.
    for (int32_t set = 0; set < CoefficientModel::kNumSets; ++set)
        forChannelsOf(
            set, [&](int32_t k, const SetValues& v) { section(kStaticSidechainHighPass, k, v.sidechain); });
}

void CoefficientUpload::allChannelGroups() {
    for (int32_t set = 0; set < CoefficientModel::kNumSets; ++set) {
        optical(set);
        discreteThreshold(set);
        ratio(set);
        timing(set);
        discreteGain(set);
        transformer(set);
        meterSelect(set);
    }
    sidechain();
}

void CoefficientUpload::bypass() {
    ramp(kRampHardwireBypass, model_.global().bypass);
}

void CoefficientUpload::link() {
    const double link = model_.global().link;
    ramp(kRampLink, link);
    // The ramp carries the link amount, and the int is a switch that is 1 for any non-zero link.
    dsp_.setInt(kStaticLinkSwitch, link != 0.0 ? 1 : 0, TQDSPValueKind::kStatic);
}

void CoefficientUpload::mix() {
    ramp(kRampMix, model_.global().mix);
}

void CoefficientUpload::keyIn() {
    ramp(kRampKeyIn, model_.global().keyIn);
}

void CoefficientUpload::vuScale() {
    constant(kStaticVUScale, model_.global().vuScale);
}

void CoefficientUpload::oversampling(int32_t asked, int32_t computed) {
    // The asked factor and the factor the values were computed for go to separate words.
    dsp_.setInt(kStaticOversamplingRequest, asked, TQDSPValueKind::kStatic);
    dsp_.setInt(kStaticOversampling, computed, TQDSPValueKind::kStatic);
}

void CoefficientUpload::resetStates() {
    for (int32_t k = 0; k < channels_; ++k) {
        // Each channel's light starts at kLightFloor, the same floor rateValues writes. The two
        // gain states start at 1, and the timing and both flux states start at 0.
        dsp_.setDouble(kOutLight + k, TQDSPValueKind::kOutput, kLightFloor);
        dsp_.setDouble(kOutPreviousOpticalGain + k, TQDSPValueKind::kOutput, 1.0);
        dsp_.setDouble(kOutFeedbackGain + k, TQDSPValueKind::kOutput, 1.0);
        dsp_.setDouble(kOutTiming1 + k, TQDSPValueKind::kOutput, 0.0);
        dsp_.setDouble(kOutTiming2 + k, TQDSPValueKind::kOutput, 0.0);
        dsp_.setDouble(kOutFlux + k, TQDSPValueKind::kOutput, 0.0);
        dsp_.setDouble((kOutFlux + kOutputStageFlux) + k, TQDSPValueKind::kOutput, 0.0);
    }
    // Each count is the distance from one output field to the next named field, so the range stops
    // just before that field. This relies on kOutDetectorLowPass lying before
    // kOutPreviousOpticalGain, and in the same way for the two ranges below.
    dsp_.zeroRange(kOutDetectorLowPass, kOutPreviousOpticalGain - kOutDetectorLowPass,
                   TQDSPValueKind::kOutput);
    dsp_.zeroRange(kOutDiscreteSidechain, kOutFeedbackGain - kOutDiscreteSidechain, TQDSPValueKind::kOutput);
    dsp_.zeroRange(kOutTransformerHighPass, kOutDetectorLowPass - kOutTransformerHighPass,
                   TQDSPValueKind::kOutput);
    // The callback starts the oversampling afresh, without a fade.
    dsp_.setInt(kOutOversamplingRunning, 0, TQDSPValueKind::kOutput);
}

} // namespace VelmoranMC
