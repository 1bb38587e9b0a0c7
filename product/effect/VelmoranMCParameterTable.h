#pragma once

#include <cstdint>
#include <string_view>

#include "framework/effect/TQEffectTypes.h"
#include "product/effect/VelmoranMCParameters.h"

namespace VelmoranMC {

// How a parameter's value becomes text.
enum class ValueText : int32_t {
    kList,       // one entry per step, each itself a long-to-short list
    kStepNumber, // step index + 1
    kPercent,    // 100 x value, no decimals
    kFrequency,  // sidechain high-pass frequency in hertz
    kDecibels,   // VU reference level
};

struct ParameterInfo {
    // Four characters; for a channel control three letters, the set digit follows.
    const char* id;
    const char* names;
    int32_t steps;
    float defaultValue;
    ValueText text;
    const char* const* valueTexts; // kList only: `steps` entries
    const char* unit;
    uint32_t flags;
};

inline constexpr const char* kInOutTexts[] = {"Out", "In"};
inline constexpr const char* kRatioTexts[] = {"1.2:1", "2:1", "3:1", "4:1", "6:1", "Flood"};
inline constexpr const char* kAttackTexts[] = {"0.1 ms", "0.5 ms", "1 ms", "5 ms", "10 ms", "30 ms"};
inline constexpr const char* kRecoverTexts[] = {"0.1 s", "0.25 s", "0.5 s", "0.8 s", "1.2 s", "Dual"};
inline constexpr const char* kTransformerTexts[] = {"Steel\nStl", "Iron\nIrn", "Nickel\nNckl"};
inline constexpr const char* kMeterSelectTexts[] = {"Optical\nOpt", "Discrete\nDisc", "Output\nOut"};
inline constexpr const char* kModeTexts[] = {"Dual Mono\nDual", "Stereo"};
inline constexpr const char* kBankTexts[] = {"A", "B", "C", "D"};
inline constexpr const char* kOversamplingTexts[] = {"Off", "2x", "4x"};

// 6/23 and 0.4 as the nearest 32-bit floats; 70/646 is the 90 Hz sidechain frequency.
inline constexpr float kSixTwentyThirds = static_cast<float>(6.0 / 23.0);
inline constexpr float kDefaultSidechainHPFreq = static_cast<float>(70.0 / 646.0);
// -14 dB, the VU reference when the user has not chosen one.
inline constexpr float kDefaultVUReferenceLevel = 0.19952624f;

// The twelve controls of a channel set; Meter Select's default differs per set (see channelDefault).
inline constexpr ParameterInfo kChannelControls[kControlsPerSet] = {
    {"OBy", "Optical Bypass\nOpt Bypass\nO Byp\nOByp", 2, 1.0f, ValueText::kList, kInOutTexts, "", 0},
    {"OTh", "Optical Threshold\nOpt Thresh\nO Thr\nOThr", 24, 0.0f, ValueText::kStepNumber, nullptr, "", 0},
    {"OGn", "Optical Gain\nOpt Gain\nO Gain\nOGain", 24, kSixTwentyThirds, ValueText::kStepNumber, nullptr,
     "", 0},
    {"DBy", "Discrete Bypass\nDisc Bypass\nD Byp\nDByp", 2, 1.0f, ValueText::kList, kInOutTexts, "", 0},
    {"DTh", "Discrete Threshold\nDisc Thresh\nD Thr\nDThr", 24, 0.0f, ValueText::kStepNumber, nullptr, "", 0},
    {"DRa", "Discrete Ratio\nDisc Rat\nD Rat\nDRat", 6, 0.4f, ValueText::kList, kRatioTexts, "", 0},
    {"DAt", "Discrete Attack\nDisc Att\nD Att\nDAtt", 6, 1.0f, ValueText::kList, kAttackTexts, "", 0},
    {"DRe", "Discrete Recover\nDisc Rec\nD Rec\nDRec", 6, 0.0f, ValueText::kList, kRecoverTexts, "", 0},
    {"DGn", "Discrete Gain\nDisc Gain\nD Gain\nDGain", 24, kSixTwentyThirds, ValueText::kStepNumber, nullptr,
     "", 0},
    {"SCF", "Sidechain Filter\nSC Filter\nSC Flt\nSCFlt", 2, 0.0f, ValueText::kList, kInOutTexts, "", 0},
    {"Tra", "Transformer\nTrans", 3, 1.0f, ValueText::kList, kTransformerTexts, "", kTQParameterIndexed},
    {"Mtr", "Meter Select\nMeter Sel\nMeter", 3, 0.0f, ValueText::kList, kMeterSelectTexts, "",
     kTQParameterIndexed},
};

// Index 0 and 25-31. Bank and Oversampling are held once for all banks (comparing banks must not change
// the latency); the others are per bank like the channel controls.
inline constexpr ParameterInfo kHardwireBypassInfo = {
    "Bypa", "Hardwire Bypass\nBypass\nByp", 2, 1.0f, ValueText::kList, kInOutTexts, "", 0};
inline constexpr ParameterInfo kGlobalControls[kNumParameters - kMode] = {
    {"Link", "Mode", 2, 1.0f, ValueText::kList, kModeTexts, "", kTQParameterIndexed},
    {"kMix", "Mix\nMx", 1, 1.0f, ValueText::kPercent, nullptr, "%", 0},
    {"SCHP", "Sidechain HP Freq\nSC HP Freq\nSC HP\nSCHP", 1, kDefaultSidechainHPFreq, ValueText::kFrequency,
     nullptr, "Hz", 0},
    {"Bank", "Bank\nBnk\nBk", 4, 0.0f, ValueText::kList, kBankTexts, "",
     kTQParameterIndexed | kTQParameterGlobal},
    {"keyI", "Key In\nKeyIn\nKey", 2, 0.0f, ValueText::kList, kInOutTexts, "", 0},
    {"VURf", "VU Reference Level\nVU Reference\nVU Ref\nVURef", 1, kDefaultVUReferenceLevel,
     ValueText::kDecibels, nullptr, "dB", 0},
    {"OvSm", "Oversampling\nOversample\nOvrsmp\nOvs", 3, 0.0f, ValueText::kList, kOversamplingTexts, "",
     kTQParameterIndexed | kTQParameterGlobal},
};

constexpr bool isChannelControl(int32_t index) {
    return index >= kFirstSetIndex && index < kFirstSetIndex + kNumSets * kControlsPerSet;
}
// 0 for set 1, 1 for set 2; only for channel controls.
constexpr int32_t setOf(int32_t index) {
    return (index - kFirstSetIndex) / kControlsPerSet;
}
constexpr int32_t positionOf(int32_t index) {
    return (index - kFirstSetIndex) % kControlsPerSet;
}

// The table row of a parameter index, or null outside 0-31.
constexpr const ParameterInfo* parameterInfo(int32_t index) {
    if (index == kHardwireBypass) return &kHardwireBypassInfo;
    if (isChannelControl(index)) return &kChannelControls[positionOf(index)];
    if (index >= kMode && index < kNumParameters) return &kGlobalControls[index - kMode];
    return nullptr;
}

// The four-character identifier (first character most significant); 0 outside 0-31.
constexpr int32_t parameterID(int32_t index) {
    const ParameterInfo* info = parameterInfo(index);
    if (info == nullptr) return 0;
    const auto byte = [](char c) { return static_cast<uint32_t>(static_cast<uint8_t>(c)); };
    const char fourth = isChannelControl(index) ? static_cast<char>('1' + setOf(index)) : info->id[3];
    return static_cast<int32_t>(byte(info->id[0]) << 24 | byte(info->id[1]) << 16 | byte(info->id[2]) << 8 |
                                byte(fourth));
}

// The table default; the VU reference's user setting is applied by the effect.
constexpr float tableDefault(int32_t index) {
    const ParameterInfo* info = parameterInfo(index);
    if (info == nullptr) return 0.0f;
    // Set 2's meter shows the discrete stage by default.
    if (isChannelControl(index) && setOf(index) == 1 && positionOf(index) == kMeterSelect) return 0.5f;
    return info->defaultValue;
}

// The step whose list entry starts with `text` (the long form), or -1; for building tables at compile time.
constexpr int32_t stepOfText(const char* const* texts, int32_t count, std::string_view text) {
    for (int32_t step = 0; step < count; ++step) {
        const std::string_view entry(texts[step]);
        if (entry.substr(0, entry.find('\n')) == text) return step;
    }
    return -1;
}

} // namespace VelmoranMC
