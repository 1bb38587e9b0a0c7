#pragma once

#include <cstdint>

#include "framework/dsp/TQDSPFloatInterface.h"

// Where every value of the compressor lives in the DSP context. The effect's coefficient upload
// writes these words and the kernel reads them; neither side sees the other otherwise.
//
// Per-channel scalars sit at base + k (channel k, 0 to 7). A filter section sits component-major:
// component j of channel k at base + j x C + k, with the components in lattice order v0, v1, k1,
// v2, k2 (a first-order section uses the first three).
namespace VelmoranMC::Layout {

constexpr int32_t kMaxChannels = 8;

// Context fields.
enum Field : int32_t {
    kFieldEnvironment = 0,
    kFieldRampControl = 1,
    kFieldRampStart = 2,
    kFieldStatic = 3,
    kFieldOutput = 4,
    kFieldScratchA = 5,
    kFieldScratchB = 6,
    kFieldRampIncrement = 7,
    kFieldRampTarget = 8,
    kFieldRampPrevious = 9,
    kFieldRampWeight = 10,
    kFieldSpare = 11,
    kNumFields = 12,
};

constexpr int32_t kEnvironmentWords = 8;
constexpr int32_t kRampControlWords = 4;
constexpr int32_t kRampedValues = 84;
constexpr int32_t kStaticValues = 357;
constexpr int32_t kOutputValues = 196;

// Scratch B holds seven work buffers of C x frames (the last of 2 x frames), each behind a
// 16-byte header and 8-byte alignment; 42 words cover the headers and padding.
constexpr int64_t scratchWords(int64_t channels, int64_t blockSize) {
    return (6 * channels + 2) * blockSize + 42;
}

// Field 0 (environment), words.
enum Environment : int32_t {
    kEnvInputChannels = 0,
    kEnvOutputChannels = 1,
    kEnvSampleRate = 3,
    kEnvScratchA = 4, // pointer, words 4 and 5
    kEnvScratchB = 6, // pointer, words 6 and 7
};

// Field 1 (ramp control), words.
enum RampControl : int32_t {
    kRampPosition = 0,
    kRampPeriod = 1,
    kRampFactor = 2, // 1 / period, float
    kRampCount = 3,
};

// Ramped values (kind 0).
enum Ramp : int32_t {
    kRampStageGain = 0, // + 8 x stage (0 input transformer, 1 output transformer make-up)
    kRampInputGain = 0,
    kRampMakeupGain = 8,
    kRampOpticalIn = 16,
    kRampOpticalThreshold = 24,
    kRampOpticalDividerA = 32,
    kRampOpticalDividerB = 40,
    kRampOpticalMakeup = 48,
    kRampDiscreteIn = 56,
    kRampDiscreteThreshold = 64,
    kRampDiscreteGain = 72,
    kRampLink = 80,
    kRampHardwireBypass = 81,
    kRampMix = 82,
    kRampKeyIn = 83,
};

// Static values (kind 1).
enum Static : int32_t {
    kStaticLinkSwitch = 0, // integer
    kStaticInverseChannels = 1,
    kStaticInverseSampleRate = 2,
    kStaticFluxLeak = 3,
    kStaticTransformerHighPass = 4, // + 40 x stage, first-order section
    kStaticTransformerLowPass = 84, // + 40 x stage, second-order section
    kStaticFluxSensitivity = 164,   // + 8 x stage
    kStaticSidechainHighPass = 180, // first-order section
    kStaticDetectorLowPass = 220,   // 220 to 224, one section for all channels
    kStaticDriveScale = 225,
    kStaticDriveOffset = 226,
    kStaticLightCharge = 227,
    kStaticLightDischarge = 228,
    kStaticLightFloor = 229,
    kStaticOpticalMeterScale = 230,
    kStaticOpticalShaper = 238, // c1, c2, c3, lo, hi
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
    kStaticDiscreteShaper = 326, // c1, c2, c3, lo, hi
    kStaticLineShaper = 331,     // c1, c2, c3, lo, hi
    // Output-transformer shaper: groups of two words (two channels at most).
    kStaticOutputShaperC1 = 336,
    kStaticOutputShaperC2 = 338,
    kStaticOutputShaperC3 = 340,
    kStaticOutputShaperLo = 342,
    kStaticOutputShaperHi = 344,
    kStaticMeterSelect = 346, // integers, 346 set 1, 347 set 2
    kStaticNeedleFloor = 348,
    kStaticNeedleEndStop = 349,
    kStaticNeedleStep = 350,
    kStaticNeedleDamping = 351,
    kStaticVUScale = 352,
    kStaticFollowerCharge = 353,
    kStaticFollowerLeak = 354,
    // Integers 1, 2 or 4: the oversampling asked for (the callback fades out while it differs from
    // the running one), and the one the coefficients are computed for (the callback switches to it).
    kStaticOversamplingRequest = 355,
    kStaticOversampling = 356,
};

// Output values (kind 2): every DSP state and the meter results.
enum Output : int32_t {
    kOutFlux = 0,                 // + 8 x stage
    kOutTransformerHighPass = 16, // + 16 x stage
    kOutTransformerLowPass = 48,  // + 16 x stage; s1 at + k, s2 at + C + k
    kOutDetectorLowPass = 80,     // s1 at + k, s2 at + C + k
    kOutOpticalSidechain = 96,
    kOutKeySidechain = 112,
    kOutPreviousOpticalGain = 128,
    kOutLight = 136,
    kOutDiscreteSidechain = 144,
    kOutFeedbackGain = 160,
    kOutTiming1 = 168,
    kOutTiming2 = 176,
    kOutNeedlePublished = 184, // meters 1 and 2
    kOutNeedleVelocity = 186,
    kOutNeedlePosition = 188,
    kOutLevelFollower = 190,
    kOutClipFlag = 191, // integer
    // The oversampling factor running (integer, 2 or 4; 0 at "Off" and after a reset), the frames
    // of the switching fade left to full level (integer, 0 plays), the factor the output has faded out for
    // (integer, else 0), and the frames the output stays silent after a switch before it fades in (integer).
    kOutOversamplingRunning = 192,
    kOutSwitchGain = 193,
    kOutSwitchFadedFor = 194,
    kOutSwitchHold = 195,
};

// Meter Select values.
enum MeterSource : int32_t {
    kMeterOptical = 0,
    kMeterDiscrete = 1,
    kMeterOutput = 2,
};

// The fields and words above that the DSP interface defines as well must keep its numbers: the
// kernel reads its context through these, the host fills it through the interface's.
constexpr bool sameIndex(int32_t mirror, int32_t interface) {
    return mirror == interface;
}
static_assert(sameIndex(kFieldEnvironment, kTQFieldEnvironment));
static_assert(sameIndex(kFieldRampControl, kTQFieldRampControl));
static_assert(sameIndex(kFieldRampStart, kTQFieldRampStart));
static_assert(sameIndex(kFieldStatic, kTQFieldStatic));
static_assert(sameIndex(kFieldOutput, kTQFieldOutput));
static_assert(sameIndex(kFieldScratchA, kTQFieldScratchA));
static_assert(sameIndex(kFieldScratchB, kTQFieldScratchB));
static_assert(sameIndex(kFieldRampIncrement, kTQFieldRampIncrement));
static_assert(sameIndex(kFieldRampTarget, kTQFieldRampTarget));
static_assert(sameIndex(kFieldRampPrevious, kTQFieldRampPrevious));
static_assert(sameIndex(kFieldRampWeight, kTQFieldRampWeight));
static_assert(sameIndex(kFieldSpare, kTQFieldSpare));
static_assert(sameIndex(kNumFields, kTQNumDSPFields));
static_assert(sameIndex(kEnvInputChannels, kTQEnvInputChannels));
static_assert(sameIndex(kEnvOutputChannels, kTQEnvOutputChannels));
static_assert(sameIndex(kEnvSampleRate, kTQEnvSampleRate));
static_assert(sameIndex(kRampPosition, kTQRampPosition));
static_assert(sameIndex(kRampPeriod, kTQRampPeriod));
static_assert(sameIndex(kRampFactor, kTQRampFactor));
static_assert(sameIndex(kRampCount, kTQRampCount));

} // namespace VelmoranMC::Layout
