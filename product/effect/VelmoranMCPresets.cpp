#include <array>

#include "framework/effect/TQText.h"
#include "product/effect/VelmoranMCImpl.h"
#include "product/effect/VelmoranMCParameterTable.h"
#include "product/effect/VelmoranMCPresetTable.h"
#include "product/effect/VelmoranMCStateChunk.h"

using namespace VelmoranMC;

namespace {

// Every preset shares these; the VU reference is stored as -14 dB.
constexpr float kPresetVUReferenceLevel = 0.19952623f;

// A preset's normalised values in parameter index order, found at compile time from the panel texts.
struct PresetValues {
    float value[kNumParameters] = {};
    bool valid = true;
};

template <size_t N> constexpr int32_t stepOf(const char* const (&texts)[N], const char* text) {
    return stepOfText(texts, static_cast<int32_t>(N), text);
}

constexpr PresetValues presetValues(const PresetRow& row) {
    PresetValues values;
    // Stepped values are stored exactly as step / (steps - 1), as setting the step would store them.
    const auto put = [&values](int32_t index, int32_t step) {
        const int32_t steps = parameterInfo(index)->steps;
        if (step < 0 || step >= steps)
            values.valid = false;
        else
            values.value[index] = static_cast<float>(step) / static_cast<float>(steps - 1);
    };
    for (int32_t set = 0; set < kNumSets; ++set) {
        put(channelParameter(set, kOpticalBypass), stepOf(kInOutTexts, row.optical));
        put(channelParameter(set, kOpticalThreshold), row.opticalThreshold - 1);
        put(channelParameter(set, kOpticalGain), row.opticalGain - 1);
        put(channelParameter(set, kDiscreteBypass), stepOf(kInOutTexts, row.discrete));
        put(channelParameter(set, kDiscreteThreshold), row.discreteThreshold - 1);
        put(channelParameter(set, kDiscreteRatio), stepOf(kRatioTexts, row.ratio));
        put(channelParameter(set, kDiscreteAttack), stepOf(kAttackTexts, row.attack));
        put(channelParameter(set, kDiscreteRecover), stepOf(kRecoverTexts, row.recover));
        put(channelParameter(set, kDiscreteGain), row.discreteGain - 1);
        put(channelParameter(set, kSidechainFilter), stepOf(kInOutTexts, row.sidechainFilter));
        put(channelParameter(set, kTransformer), stepOf(kTransformerTexts, row.transformer));
        put(channelParameter(set, kMeterSelect),
            stepOf(kMeterSelectTexts, set == 0 ? row.meter1 : row.meter2));
    }
    put(kHardwireBypass, stepOf(kInOutTexts, "In"));
    put(kMode, stepOf(kModeTexts, row.mode));
    values.value[kMix] = 1.0f;
    values.value[kSidechainHPFreq] = row.sidechainHPFreq;
    put(kBank, stepOf(kBankTexts, "A"));
    put(kKeyIn, stepOf(kInOutTexts, "Out"));
    values.value[kVUReferenceLevel] = kPresetVUReferenceLevel;
    return values;
}

constexpr std::array<PresetValues, kNumFactoryPresets> kPresetValues = [] {
    std::array<PresetValues, kNumFactoryPresets> all{};
    for (int32_t i = 0; i < kNumFactoryPresets; ++i)
        all[static_cast<size_t>(i)] = presetValues(kFactoryPresets[i]);
    return all;
}();

constexpr bool allPresetsValid() {
    for (const PresetValues& values : kPresetValues)
        if (!values.valid) return false;
    return true;
}
static_assert(allPresetsValid(), "a factory preset names a value text or step the panel does not have");

// Presets leave the parameters added since the first release as they are (Oversampling is a
// matter of the session, not of the sound).
constexpr int32_t kPresetChunkSize = mainBlockSize(kNumOriginalParameters, kNumBanks);

} // namespace

int32_t VelmoranMCImpl::getNumFactoryPresets() {
    return kNumFactoryPresets;
}

int32_t VelmoranMCImpl::getFactoryPreset(int32_t index, char* name, int32_t nameMaxLength, uint8_t* data,
                                         int32_t dataSize) {
    if (index < 0 || index >= kNumFactoryPresets) return 0;
    if (name == nullptr || data == nullptr || dataSize < kPresetChunkSize) return kPresetChunkSize;
    TQAbbreviate(name, kFactoryPresets[index].name, 0, nameMaxLength);
    // The same bytes in every bank; the preset opens on bank A.
    const PresetValues& values = kPresetValues[static_cast<size_t>(index)];
    writeMainBlock(
        data, kNumOriginalParameters, kNumBanks, 0, [](int32_t i) { return parameterID(i); },
        [&values](int32_t i, int32_t) { return values.value[i]; });
    return kPresetChunkSize;
}
