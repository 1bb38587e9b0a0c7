#pragma once

#include <cstdint>

namespace VelmoranMC {

// Parameter indices. Index 0 and 25-31 are global controls; 1-24 are two identical sets of twelve.
// Hosts and stored states know parameters by index and identifier: new ones only ever go at the end.
enum ParameterIndex : int32_t {
    kHardwireBypass = 0,
    kFirstSetIndex = 1,
    kMode = 25,
    kMix = 26,
    kSidechainHPFreq = 27,
    kBank = 28,
    kKeyIn = 29,
    kVUReferenceLevel = 30,
    kOversampling = 31,
    kNumParameters = 32,
    // The parameters the first release had; factory presets carry only these.
    kNumOriginalParameters = 31,
};

// Positions of the twelve controls of a channel set.
enum ChannelControl : int32_t {
    kOpticalBypass = 0,
    kOpticalThreshold = 1,
    kOpticalGain = 2,
    kDiscreteBypass = 3,
    kDiscreteThreshold = 4,
    kDiscreteRatio = 5,
    kDiscreteAttack = 6,
    kDiscreteRecover = 7,
    kDiscreteGain = 8,
    kSidechainFilter = 9,
    kTransformer = 10,
    kMeterSelect = 11,
    kControlsPerSet = 12,
};

constexpr int32_t kNumSets = 2;
constexpr int32_t kNumBanks = 4;
constexpr int32_t kNumMeters = 2;

// set is 0 or 1.
constexpr int32_t channelParameter(int32_t set, ChannelControl control) {
    return kFirstSetIndex + kControlsPerSet * set + control;
}

} // namespace VelmoranMC
