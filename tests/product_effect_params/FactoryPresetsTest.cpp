/*
 * Checks the factory presets: the preset count and index range, how a name is cut to the caller's
 * buffer, and that each preset loads the values of its kFactoryPresets row into all four banks. It
 * also checks that saving right after a preset load gives back the preset's bytes, apart from the
 * trailing Oversampling entry. Presets are fetched as chunks through getFactoryPreset and then
 * passed to loadState, so these tests run the preset table and the chunk loader together.
 */
#include <string>

#include "ChunkBuilder.h"
#include "EffectFixture.h"
#include "product/effect/VelmoranMCParameters.h"
#include "product/effect/VelmoranMCPresetTable.h"

using namespace VelmoranMC;

namespace {

class FactoryPresetsTest : public EffectTest {
protected:
    // Every preset is 644 bytes: a 24-byte header plus 31 entries, each a four-byte tag and four
    // bank values (24 + 31 × 20).
    std::vector<uint8_t> preset(int32_t index, std::string* name = nullptr) {
        char text[64];
        std::vector<uint8_t> chunk(644);
        EXPECT_EQ(effect->getFactoryPreset(index, text, 63, chunk.data(), 644), 644);
        if (name != nullptr) *name = text;
        return chunk;
    }
    // A stepped parameter must sit exactly on a step, not merely near one. With 24 steps and
    // current step 6, the value must equal 6/23 bit for bit.
    void expectStepExact(int32_t index) {
        const float value = effect->getParameter(index);
        const int32_t steps = effect->getParameterSteps(index);
        const int32_t step = effect->getCurrentStep(index);
        EXPECT_EQ(floatBits(value), floatBits(static_cast<float>(step) / static_cast<float>(steps - 1)))
            << index;
    }
};

TEST_F(FactoryPresetsTest, SizeQueriesAndIndexRange) {
    EXPECT_EQ(effect->getNumFactoryPresets(), 31);
    char name[16];
    std::vector<uint8_t> data(700, 0xAB);
    const auto untouched = [&] {
        EXPECT_EQ(std::string(name, 4), "zzzz");
        EXPECT_EQ(data, std::vector<uint8_t>(700, 0xAB));
    };
    std::memcpy(name, "zzzz", 5);
    // Indices -1 and 31 lie outside 0..30, so these calls return 0.
    EXPECT_EQ(effect->getFactoryPreset(-1, name, 15, data.data(), 700), 0);
    EXPECT_EQ(effect->getFactoryPreset(31, name, 15, data.data(), 700), 0);
    untouched();
    // A data buffer one byte short (643), a null name or a null data pointer still returns the
    // required 644, and the sentinel checks show that none of these calls wrote anything.
    EXPECT_EQ(effect->getFactoryPreset(0, name, 15, data.data(), 643), 644);
    EXPECT_EQ(effect->getFactoryPreset(0, nullptr, 15, data.data(), 700), 644);
    EXPECT_EQ(effect->getFactoryPreset(0, name, 15, nullptr, 700), 644);
    untouched();
}

TEST_F(FactoryPresetsTest, NameIsCutToTheBuffer) {
    char name[16];
    std::memset(name, '#', sizeof name);
    std::vector<uint8_t> data(644);
    // With maxLength 7 the name gets seven characters and a terminator at name[7]. name[8] still
    // holding '#' shows nothing was written past maxLength + 1 bytes.
    EXPECT_EQ(effect->getFactoryPreset(0, name, 7, data.data(), 644), 644);
    EXPECT_STREQ(name, "Acc Gtr");
    EXPECT_EQ(name[8], '#');
    std::string full;
    preset(30, &full);
    EXPECT_EQ(full, "Vox Optical Nickel");
}

TEST_F(FactoryPresetsTest, EveryPresetLoadsTheValuesOfItsRowIntoAllBanks) {
    for (int32_t index = 0; index < kNumFactoryPresets; ++index) {
        const PresetRow& row = kFactoryPresets[index];
        SCOPED_TRACE(row.name);
        std::string name;
        const std::vector<uint8_t> chunk = preset(index, &name);
        EXPECT_EQ(name, row.name);
        EXPECT_EQ(std::string(chunk.begin(), chunk.begin() + 4), "Pmtr");
        // Selecting bank 2 first shows that the load sets the current bank to 0 instead of keeping
        // the previous one.
        effect->selectBank(2);
        ASSERT_EQ(load(chunk), 644);
        EXPECT_EQ(effect->getCurrentBank(), 0);

        // The panel shows the row's texts, for both sets.
        for (int32_t set = 0; set < kNumSets; ++set) {
            const auto text = [&](ChannelControl control) { return shown(channelParameter(set, control)); };
            EXPECT_EQ(text(kOpticalBypass), row.optical);
            EXPECT_EQ(text(kOpticalThreshold), std::to_string(row.opticalThreshold));
            EXPECT_EQ(text(kOpticalGain), std::to_string(row.opticalGain));
            EXPECT_EQ(text(kDiscreteBypass), row.discrete);
            EXPECT_EQ(text(kDiscreteThreshold), std::to_string(row.discreteThreshold));
            EXPECT_EQ(text(kDiscreteRatio), row.ratio);
            EXPECT_EQ(text(kDiscreteAttack), row.attack);
            EXPECT_EQ(text(kDiscreteRecover), row.recover);
            EXPECT_EQ(text(kDiscreteGain), std::to_string(row.discreteGain));
            EXPECT_EQ(text(kSidechainFilter), row.sidechainFilter);
            EXPECT_EQ(text(kTransformer), row.transformer);
            EXPECT_EQ(text(kMeterSelect), set == 0 ? row.meter1 : row.meter2);
        }
        EXPECT_EQ(shown(kMode), row.mode);
        EXPECT_EQ(floatBits(effect->getParameter(kSidechainHPFreq)), floatBits(row.sidechainHPFreq));
        // These parameters are not in the row and come out the same for every preset: bypass and
        // mix at 1, Bank and KeyIn at 0, and the VU reference at -14 dB.
        EXPECT_EQ(effect->getParameter(kHardwireBypass), 1.0f);
        EXPECT_EQ(effect->getParameter(kMix), 1.0f);
        EXPECT_EQ(effect->getParameter(kBank), 0.0f);
        EXPECT_EQ(effect->getParameter(kKeyIn), 0.0f);
        EXPECT_EQ(floatBits(effect->getParameter(kVUReferenceLevel)), floatBits(0.19952623f));
        EXPECT_EQ(shown(kVUReferenceLevel), "-14.0");

        for (int32_t i = 0; i < kNumParameters; ++i) {
            if (effect->getParameterSteps(i) >= 2) expectStepExact(i);
            // Banks 1 to 3 must match bank 0 bit for bit, which means a preset writes one value
            // into all four banks.
            for (int32_t bank = 1; bank < 4; ++bank)
                EXPECT_EQ(floatBits(effect->getBankValue(bank, i)), floatBits(effect->getBankValue(0, i)))
                    << i;
        }
    }
}

// A preset carries the first 31 parameters; the effect saves them the same, then Oversampling,
// which no preset changes.
TEST_F(FactoryPresetsTest, PresetsAreBitForBitWhatTheEffectSavesAfterLoadingThem) {
    // This is set once, before the loop. Because no preset carries Oversampling, the value stays
    // at step 1 through every load.
    effect->setParameter(kOversampling, 0.5f, true);
    for (int32_t index = 0; index < kNumFactoryPresets; ++index) {
        const std::vector<uint8_t> chunk = preset(index);
        ASSERT_EQ(load(chunk), 644);
        std::vector<uint8_t> saved = save();
        ASSERT_EQ(saved.size(), 664u);
        EXPECT_EQ(effect->getCurrentStep(kOversampling), 1);
        // The saved chunk is 664 bytes, with Oversampling as the 32nd entry. Cutting it to 644
        // bytes and rewriting the size words (636 and 644) and the entry count (31) gives the form
        // that the preset chunk must match.
        saved.resize(644);
        putWord(saved, 4, 644 - 8);
        putWord(saved, 8, 644);
        putWord(saved, 12, 31);
        EXPECT_EQ(saved, chunk) << index;
    }
}

TEST_F(FactoryPresetsTest, BussDualMonoAppliesAsStated) {
    std::string name;
    const std::vector<uint8_t> chunk = preset(7, &name);
    ASSERT_EQ(name, "Buss Dual Mono");
    ASSERT_EQ(load(chunk), 644);
    EXPECT_EQ(shown(kMode), "Dual Mono");
    // The positions below kMeterSelect cover every control of a set except the meter selector, so
    // the two sets are compared control by control.
    for (int32_t position = 0; position < kMeterSelect; ++position) {
        const auto control = static_cast<ChannelControl>(position);
        EXPECT_EQ(effect->getParameter(channelParameter(0, control)),
                  effect->getParameter(channelParameter(1, control)))
            << position;
    }
    // Only the meter selectors differ between the sets; the last two checks pin two of the shared
    // values.
    EXPECT_EQ(shown(channelParameter(0, kMeterSelect)), "Optical");
    EXPECT_EQ(shown(channelParameter(1, kMeterSelect)), "Discrete");
    EXPECT_EQ(shown(channelParameter(1, kTransformer)), "Iron");
    EXPECT_EQ(shown(channelParameter(1, kDiscreteThreshold)), "11");
}

} // namespace
