#pragma once

#include <cstdint>

// Where each value of the compressor lives in the DSP fields: ramped values (field 8, with their
// ramp state in fields 2, 7, 9, 10), static values (field 3) and outputs (field 4). Per-channel
// scalars sit at base + channel; filter sections of five lattice values at base + channel + j x C.
namespace VelmoranMC::Layout {

constexpr int32_t kMaxChannels = 8;
constexpr int32_t kSectionValues = 5;
// The output transformer shaper has room for two channels only.
constexpr int32_t kTransformerShaperChannels = 2;

enum Ramp : int32_t {
    kRampInputGain = 0,
    kRampTransformerMakeUp = 8,
    kRampOpticalIn = 16,
    kRampOpticalThreshold = 24,
    kRampDividerA = 32,
    kRampDividerB = 40,
    kRampOpticalMakeUp = 48,
    kRampDiscreteIn = 56,
    kRampDiscreteScale = 64,
    kRampDiscreteMakeUp = 72,
    kRampLink = 80,
    kRampBypass = 81,
    kRampMix = 82,
    kRampKeyIn = 83,
    kNumRamped = 84,
};

enum Static : int32_t {
    kStaticLink = 0, // integer
    kStaticInverseChannels = 1,
    kStaticInverseRate = 2,
    kStaticFluxLeak = 3,
    kStaticInputHighPass = 4,
    kStaticOutputHighPass = 44,
    kStaticInputLowPass = 84,
    kStaticOutputLowPass = 124,
    kStaticInputFlux = 164,
    kStaticOutputFlux = 172,
    kStaticSidechain = 180,
    kStaticDetectorLowPass = 220,
    kStaticDriveScale = 225,
    kStaticDriveOffset = 226,
    kStaticLightCharge = 227,
    kStaticLightDischarge = 228,
    kStaticLightFloor = 229,
    kStaticOpticalMeterScale = 230,
    kStaticOpticalShaper = 238,
    kStaticTargetCeiling = 243,
    kStaticLine2Offset = 244,
    kStaticLine2Slope = 252,
    kStaticLine1Offset = 260,
    kStaticLine1Slope = 268,
    kStaticCharge1 = 276,
    kStaticCharge2 = 284,
    kStaticLeak11 = 292,
    kStaticLeak21 = 300,
    kStaticLeak12 = 308,
    kStaticLeak22 = 316,
    kStaticGainExponentScale = 324,
    kStaticDetectorExponentScale = 325,
    kStaticDiscreteShaper = 326,
    kStaticLineShaper = 331,
    kStaticTransformerC1 = 336,
    kStaticTransformerC2 = 338,
    kStaticTransformerC3 = 340,
    kStaticTransformerLo = 342,
    kStaticTransformerHi = 344,
    kStaticMeterSelect = 346, // integers, one per set
    kStaticNeedleFloor = 348,
    kStaticNeedleEndStop = 349,
    kStaticNeedleStep = 350,
    kStaticNeedleDamping = 351,
    kStaticVUScale = 352,
    kStaticFollowerCharge = 353,
    kStaticFollowerLeak = 354,
    kNumStatic = 355,
};

enum Output : int32_t {
    kOutInputFlux = 0,
    kOutOutputFlux = 8,
    kOutFirstFilterState = 16, // transformer high- and low-pass states up to 79
    kOutDetectorLowPass = 80,  // with the sidechain high-pass states up to 127
    kOutPreviousOpticalGain = 128,
    kOutLight = 136,
    kOutDiscreteSidechain = 144, // to 159
    kOutFeedbackGain = 160,
    kOutTiming1 = 168,
    kOutTiming2 = 176,
    kOutNeedle1 = 184,
    kOutNeedle2 = 185,
    kOutVelocity1 = 186,
    kOutVelocity2 = 187,
    kOutWorkingNeedle1 = 188,
    kOutWorkingNeedle2 = 189,
    kOutLevel = 190,
    kOutClip = 191, // integer
    kNumOutputs = 192,
};

} // namespace VelmoranMC::Layout
