#pragma once

#include <cstdint>

#include "product/effect/FilterDesign.h"
#include "product/effect/HarmonicShaper.h"

namespace VelmoranMC {

// Scale constant of the circuit model.
constexpr double kModelScale = 8.70142984443495;
// Resting state of the optical cell's light.
constexpr double kLightFloor = 4e-7;

// Values that depend only on the sample rate and the channel count.
struct RateValues {
    double inverseChannels = 1.0;
    double inverseRate = 0.0;
    double fluxLeak = 0.0;
    LatticeSection inputHighPass{};
    LatticeSection inputLowPass{};
    double inputFlux = 0.0;
    LatticeSection detectorLowPass{};
    double driveScale = 0.0;
    double driveOffset = 0.0;
    double lightCharge = 0.0;
    double lightDischarge = 0.0;
    double lightFloor = 0.0;
    ShaperCoefficients opticalShaper;
    double targetCeiling = 0.0;
    double gainExponentScale = 0.0;
    double detectorExponentScale = 0.0;
    ShaperCoefficients discreteShaper;
    ShaperCoefficients lineShaper;
    double needleFloor = 0.0;
    double needleEndStop = 0.0;
    double needleStep = 0.0;
    double needleDamping = 0.0;
    double followerCharge = 0.0;
    double followerLeak = 0.0;
    double interpolatorCoefficient = 1.0;
};

// Model values of one channel set.
struct SetValues {
    // Optical network (also carries the stage In amounts and the input stage gain).
    double inputGain = 0.0;
    double opticalIn = 0.0;
    double thresholdScale = 0.0;
    double dividerA = 0.0;
    double dividerB = 0.0;
    double opticalMakeUp = 0.0;
    double discreteIn = 0.0;
    double opticalMeterScale = 0.0;
    // Discrete stage.
    double discreteScale = 0.0;
    double line2Offset = 0.0;
    double line2Slope = 0.0;
    double line1Offset = 0.0;
    double line1Slope = 0.0;
    double charge1 = 0.0;
    double charge2 = 0.0;
    double leak11 = 0.0;
    double leak21 = 0.0;
    double leak12 = 0.0;
    double leak22 = 0.0;
    double discreteMakeUp = 0.0;
    // Output transformer.
    LatticeSection transformerHighPass{};
    LatticeSection transformerLowPass{};
    double transformerFlux = 0.0;
    double transformerMakeUp = 0.0;
    ShaperCoefficients transformerShaper;
    // Metering and sidechain.
    int32_t meterSelect = 0;
    LatticeSection sidechain{};
};

struct GlobalValues {
    double bypass = 1.0;
    double link = 1.0;
    double mix = 1.0;
    double keyIn = 0.0;
    double vuScale = 1.0;
};

struct OpticalSettings {
    int32_t opticalBypass = 0;
    int32_t threshold = 0;
    int32_t gain = 0;
    int32_t discreteBypass = 0;
    int32_t sidechainFilter = 0;
};

// The circuit model in double precision: turns parameter steps and values into the values the
// kernel reads. Pure computation; steps outside a table are clamped into it.
class CoefficientModel {
public:
    static constexpr int32_t kNumSets = 2;

    void computeRate(double fs, int32_t channels);
    void computeOptical(int32_t set, const OpticalSettings& settings);
    void computeDiscreteThreshold(int32_t set, int32_t step);
    void computeRatio(int32_t set, int32_t step);
    void computeTiming(int32_t set, int32_t attackStep, int32_t recoverStep);
    void computeDiscreteGain(int32_t set, int32_t step);
    void computeTransformer(int32_t set, int32_t step);
    void setMeterSelect(int32_t set, int32_t step);
    // frequencyValue is the normalised Sidechain HP Freq; filterIn tells each set's switch.
    void computeSidechain(double frequencyValue, const bool filterIn[kNumSets]);
    void computeBypass(bool hostBypassed, int32_t step);
    void setLink(int32_t step);
    void setMix(double value);
    void setKeyIn(double value);
    void computeVUScale(double value);

    double sampleRate() const { return fs_; }
    const RateValues& rate() const { return rate_; }
    const SetValues& set(int32_t s) const { return sets_[s < 0 ? 0 : (s >= kNumSets ? kNumSets - 1 : s)]; }
    const GlobalValues& global() const { return global_; }

private:
    SetValues& mutableSet(int32_t s) { return sets_[s < 0 ? 0 : (s >= kNumSets ? kNumSets - 1 : s)]; }

    double fs_ = 44100.0;
    RateValues rate_;
    SetValues sets_[kNumSets];
    GlobalValues global_;
};

} // namespace VelmoranMC
