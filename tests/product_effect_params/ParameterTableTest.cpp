/*
 * Checks the product's parameter table through the effect's public queries. This covers the
 * identifiers, steps, flags and defaults of the two sets of twelve channel controls and of the
 * global controls, and how names shrink to fit a length. It also covers value texts and units, the
 * VU reference parser, the meter outputs, bank switching, value snapping, and the product's
 * identity and bus names. The guarded helper surrounds each text query with '#' padding, so a
 * query that writes past its allowed space fails. Indices outside 0..31 must fall back to neutral
 * answers from the base class.
 */
#include <cmath>
#include <limits>
#include <string>

#include "EffectFixture.h"
#include "product/effect/VelmoranMCParameters.h"

using namespace VelmoranMC;

namespace {

class ParameterTableTest : public EffectTest {
protected:
    // Writes into a guarded buffer so that a write past maxLength + 1 bytes shows up.
    template <class Query> std::string guarded(int32_t maxLength, Query query) {
        // The buffer holds maxLength characters, a terminator and a margin of '#' bytes; the first
        // byte of the margin is the one checked.
        std::string buffer(static_cast<size_t>(maxLength) + 8, '#');
        query(buffer.data(), maxLength);
        EXPECT_EQ(buffer[static_cast<size_t>(maxLength) + 1], '#') << "wrote past the buffer";
        // c_str() cuts the result at the query's terminator and drops the '#' padding.
        return buffer.c_str();
    }
    std::string name(int32_t index, int32_t maxLength) {
        return guarded(maxLength, [&](char* b, int32_t l) { effect->getParameterName(index, b, l); });
    }
};

// Describes one position within a set: three letters of its identifier, its step count, flags and
// default. These are the same for both sets, except the meter selector default.
struct ControlRow {
    const char* letters;
    int32_t steps;
    uint32_t flags;
    float defaultValue;
};

TEST_F(ParameterTableTest, ChannelControlsOfBothSetsCarryTheirIdentifiersStepsFlagsAndDefaults) {
    // Each gain default is 6/23, step 6 of 24, and it shows as "7" because steps are numbered from
    // 1 in the text.
    const float sixTwentyThirds = 6.0f / 23.0f;
    const ControlRow rows[kControlsPerSet] = {
        {"OBy", 2, 0, 1.0f}, {"OTh", 24, 0, 0.0f}, {"OGn", 24, 0, sixTwentyThirds},
        {"DBy", 2, 0, 1.0f}, {"DTh", 24, 0, 0.0f}, {"DRa", 6, 0, 0.4f},
        {"DAt", 6, 0, 1.0f}, {"DRe", 6, 0, 0.0f},  {"DGn", 24, 0, sixTwentyThirds},
        {"SCF", 2, 0, 0.0f}, {"Tra", 3, 4, 1.0f},  {"Mtr", 3, 4, 0.0f},
    };
    for (int32_t set = 0; set < kNumSets; ++set) {
        for (int32_t position = 0; position < kControlsPerSet; ++position) {
            const ControlRow& row = rows[position];
            // Set s holds indices 1 + 12s to 12 + 12s, so index 0 is hardwire bypass and set 2's
            // Optical Threshold is index 14. The fourth character of the identifier is the set
            // digit, as in "OTh2".
            const int32_t index = 1 + 12 * set + position;
            const char id[5] = {row.letters[0], row.letters[1], row.letters[2], static_cast<char>('1' + set),
                                0};
            SCOPED_TRACE(id);
            EXPECT_EQ(effect->getParameterID(index), TQFourCC(id));
            EXPECT_EQ(effect->getParameterIndex(effect->getParameterID(index)), index);
            EXPECT_EQ(effect->getParameterSteps(index), row.steps);
            EXPECT_EQ(effect->getParameterFlags(index), row.flags);
            // Set 2's meter selector defaults to 0.5, the middle of its three steps, which shows
            // as "Discrete"; set 1's defaults to 0.0, shown as "Optical".
            const float expected = position == kMeterSelect && set == 1 ? 0.5f : row.defaultValue;
            EXPECT_EQ(floatBits(effect->getParameterDefault(index)), floatBits(expected));
            // Checking getParameter as well shows that a new effect starts every parameter at its
            // default.
            EXPECT_EQ(floatBits(effect->getParameter(index)), floatBits(expected));
        }
    }
    // Exact bit patterns pin how these two defaults round.
    EXPECT_EQ(floatBits(effect->getParameterDefault(channelParameter(0, kOpticalGain))), 0x3E8590B2u);
    EXPECT_EQ(floatBits(effect->getParameterDefault(channelParameter(1, kDiscreteRatio))), 0x3ECCCCCDu);
}

TEST_F(ParameterTableTest, GlobalControlsAndOnlyBankIsHeldOnceForAllBanks) {
    struct Row {
        int32_t index;
        int32_t id;
        int32_t steps;
        uint32_t flags;
        uint32_t defaultBits;
    };
    // One step marks a continuous control. Bank's four steps give the four banks, shown as A to D.
    const Row rows[] = {
        {0, TQFourCC("Bypa"), 2, 0, floatBits(1.0f)},         {25, TQFourCC("Link"), 2, 4, floatBits(1.0f)},
        {26, TQFourCC("kMix"), 1, 0, floatBits(1.0f)},        {27, TQFourCC("SCHP"), 1, 0, 0x3DDDEB65u},
        {28, TQFourCC("Bank"), 4, 5, floatBits(0.0f)},        {29, TQFourCC("keyI"), 2, 0, floatBits(0.0f)},
        {30, TQFourCC("VURf"), 1, 0, floatBits(0.19952624f)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(effect->getParameterID(row.index), row.id);
        EXPECT_EQ(effect->getParameterSteps(row.index), row.steps);
        EXPECT_EQ(effect->getParameterFlags(row.index), row.flags);
        EXPECT_EQ(floatBits(effect->getParameterDefault(row.index)), row.defaultBits);
    }
    // Only Bank and Oversampling carry kTQParameterGlobal, so each of them is held once instead of
    // once per bank. Oversampling is the 32nd parameter, past the 31 that the presets carry.
    for (int32_t i = 0; i < kNumParameters; ++i)
        EXPECT_EQ((effect->getParameterFlags(i) & kTQParameterGlobal) != 0, i == kBank || i == kOversampling)
            << i;
    EXPECT_EQ(effect->getNumParameters(), 32);
    EXPECT_EQ(effect->getNumBanks(), 4);
    EXPECT_EQ(effect->getParameterIndex(TQFourCC("Nope")), -1);
}

TEST_F(ParameterTableTest, IndicesOutsideTheTableGoToTheBase) {
    // Indices -1, 32 and 1000 each get one step, no flags, default 0, an empty name, no display
    // text and -1 from the parser.
    for (int32_t index : {-1, 32, 1000}) {
        EXPECT_EQ(effect->getParameterSteps(index), 1);
        EXPECT_EQ(effect->getParameterFlags(index), 0u);
        EXPECT_EQ(effect->getParameterDefault(index), 0.0f);
        EXPECT_EQ(name(index, 20), "");
        char text[16] = "x";
        EXPECT_FALSE(effect->getParameterDisplayForValue(index, text, 15, 0.5f));
        EXPECT_FLOAT_EQ(effect->parseParameterText(index, "3"), -1.0f);
    }
}

TEST_F(ParameterTableTest, NamesPickTheLongestFormThatFitsAndChannelNamesKeepTheSetDigit) {
    struct Row {
        int32_t index;
        int32_t maxLength;
        const char* expected;
    };
    // The longest form that fits maxLength wins. For a channel control, the set digit survives
    // every cut: first the space before it goes, then the words are shortened. For example, 19
    // gives "Optical Threshold 2", 18 gives "Optical Threshold2", 17 gives "Opt Thresh 2", 1
    // leaves only "2", and 0 gives an empty name.
    const Row rows[] = {
        {0, 15, "Hardwire Bypass"},
        {0, 14, "Bypass"},
        {0, 6, "Bypass"},
        {0, 5, "Byp"},
        {0, 3, "Byp"},
        {0, 2, "By"},
        {0, 0, ""},
        {14, 19, "Optical Threshold 2"},
        {14, 18, "Optical Threshold2"},
        {14, 17, "Opt Thresh 2"},
        {14, 7, "O Thr 2"},
        {14, 6, "O Thr2"},
        {14, 5, "OThr2"},
        {14, 3, "OT2"},
        {14, 1, "2"},
        {14, 0, ""},
        {2, 40, "Optical Threshold 1"},
        {11, 13, "Transformer 1"},
        {11, 12, "Transformer1"},
        {11, 7, "Trans 1"},
        {24, 40, "Meter Select 2"},
        {24, 7, "Meter 2"},
        {25, 40, "Mode"},
        {26, 2, "Mx"},
        {27, 10, "SC HP Freq"},
        {28, 3, "Bnk"},
        {29, 5, "KeyIn"},
        {30, 12, "VU Reference"},
        {30, 4, "VURe"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(name(row.index, row.maxLength), row.expected) << row.index << " " << row.maxLength;
}

TEST_F(ParameterTableTest, ValueTexts) {
    struct Row {
        int32_t index;
        float value;
        int32_t maxLength;
        const char* expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A stepped value rounds to the nearest step, numbered from 1: 0.5 on 24 steps is 0.5 × 23 =
    // 11.5, rounded to step 12, shown as "13". Mix shows a rounded percent, so 0.996 gives "100".
    // SC HP Freq is 20 + 646v Hz, so 70/646 gives 90. The VU reference shows 20·log10(v) with one
    // decimal: values above 1 show "0.0", while 0, tiny values and NaN show "-oo".
    const Row rows[] = {
        {0, 0.0f, 63, "Out"},
        {0, 1.0f, 63, "In"},
        {2, 0.0f, 63, "1"},
        {2, 0.5f, 63, "13"},
        {2, 1.0f, 63, "24"},
        {3, 6.0f / 23.0f, 63, "7"},
        {6, 0.4f, 63, "3:1"},
        {6, 0.0f, 63, "1.2:1"},
        {6, 1.0f, 63, "Flood"},
        {7, 0.0f, 63, "0.1 ms"},
        {7, 1.0f, 63, "30 ms"},
        {8, 0.2f, 63, "0.25 s"},
        {8, 1.0f, 63, "Dual"},
        {10, 1.0f, 63, "In"},
        {11, 0.0f, 63, "Steel"},
        {11, 0.5f, 63, "Iron"},
        {11, 1.0f, 63, "Nickel"},
        {11, 1.0f, 4, "Nckl"},
        {11, 1.0f, 2, "Nc"},
        {12, 0.5f, 4, "Disc"},
        {24, 1.0f, 63, "Output"},
        {25, 0.0f, 63, "Dual Mono"},
        {25, 0.0f, 8, "Dual"},
        {25, 1.0f, 63, "Stereo"},
        {26, 1.0f, 63, "100"},
        {26, 0.996f, 63, "100"},
        {26, 0.5f, 63, "50"},
        {26, 0.004f, 63, "0"},
        {27, 0.0f, 63, "20"},
        {27, 1.0f, 63, "666"},
        {27, 70.0f / 646.0f, 63, "90"},
        {28, 0.0f, 63, "A"},
        {28, 1.0f / 3.0f, 63, "B"},
        {28, 1.0f, 63, "D"},
        {29, 0.0f, 63, "Out"},
        {30, 0.0f, 63, "-oo"},
        {30, 1e-6f, 63, "-oo"},
        {30, 1.0f, 63, "0.0"},
        {30, 0.19952624f, 63, "-14.0"},
        {30, 0.5f, 63, "-6.0"},
        {30, 1.5f, 63, "0.0"},
        {30, nan, 63, "-oo"},
    };
    // A short maxLength switches to a shorter word, as "Nickel" does to "Nckl" and "Nc", and "Dual
    // Mono" to "Dual".
    for (const Row& row : rows)
        EXPECT_EQ(display(row.index, row.value, row.maxLength), row.expected)
            << row.index << " " << row.value;
}

TEST_F(ParameterTableTest, DefaultsShowAsTheTableSays) {
    EXPECT_EQ(shown(channelParameter(0, kMeterSelect)), "Optical");
    EXPECT_EQ(shown(channelParameter(1, kMeterSelect)), "Discrete");
    EXPECT_EQ(shown(channelParameter(0, kOpticalGain)), "7");
    // 0.4 on the six-step Ratio is 0.4 × 5 = step 2, which shows "3:1".
    EXPECT_EQ(shown(channelParameter(1, kDiscreteRatio)), "3:1");
    EXPECT_EQ(shown(channelParameter(0, kDiscreteAttack)), "30 ms");
    EXPECT_EQ(shown(channelParameter(1, kDiscreteRecover)), "0.1 s");
    EXPECT_EQ(shown(kSidechainHPFreq), "90");
    EXPECT_EQ(shown(kMode), "Stereo");
    EXPECT_EQ(shown(kVUReferenceLevel), "-14.0");
}

TEST_F(ParameterTableTest, UnitsAndDisplayWithUnit) {
    char text[32];
    const std::pair<int32_t, const char*> units[] = {{26, "%"}, {27, "Hz"}, {30, "dB"},
                                                     {0, ""},   {5, ""},    {28, ""}};
    // Only Mix, SC HP Freq and the VU reference have units. Display-with-unit joins the value and
    // the unit with a space.
    for (const auto& [index, unit] : units) {
        effect->getParameterUnit(index, text, 31);
        EXPECT_STREQ(text, unit) << index;
    }
    effect->getParameterDisplayWithUnit(kSidechainHPFreq, text, 31);
    EXPECT_STREQ(text, "90 Hz");
    effect->getParameterDisplayWithUnit(kVUReferenceLevel, text, 31);
    EXPECT_STREQ(text, "-14.0 dB");
}

TEST_F(ParameterTableTest, VUReferenceTextParser) {
    // Expected gains are 10^(dB/20), so -14 dB is about 0.1995. The rows show that the parser
    // accepts a trailing "dB", a comma as the decimal mark and a trailing minus. It clamps gains
    // above 0 dB to 1 and very low ones to 0.
    const float minus14 = static_cast<float>(std::pow(10.0, -14.0 / 20.0));
    const float minus14half = static_cast<float>(std::pow(10.0, -14.5 / 20.0));
    struct Row {
        const char* text;
        float expected;
    };
    // "-oo", the text of the bottom of the range, reads back as the bottom.
    const Row rows[] = {
        {"-14", minus14}, {"-14 dB", minus14},    {"14-", minus14},       {"+3", 1.0f},
        {"0", 1.0f},      {"-14,5", minus14half}, {"-14.5", minus14half}, {"-6.0206", 0.5f},
        {"-400", 0.0f},   {"-oo", 0.0f},          {"-oo dB", 0.0f},       {"oo", 1.0f},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(effect->parseParameterText(kVUReferenceLevel, row.text), row.expected, 1e-6f) << row.text;
    // The parser's result must match bit for bit, not just within 1e-6.
    EXPECT_EQ(floatBits(effect->parseParameterText(kVUReferenceLevel, "-14")), floatBits(0.19952623f));
    // Too many digits for any number, or no text at all: not recognised.
    EXPECT_EQ(effect->parseParameterText(kVUReferenceLevel, std::string(400, '9').c_str()), -1.0f);
    EXPECT_EQ(effect->parseParameterText(kVUReferenceLevel, ("-" + std::string(400, '9')).c_str()), -1.0f);
    EXPECT_EQ(effect->parseParameterText(kVUReferenceLevel, nullptr), -1.0f);
    // Other parameters have no parser of their own.
    EXPECT_EQ(effect->parseParameterText(kMix, "50"), -1.0f);
}

TEST_F(ParameterTableTest, MetersNamesUnitsAndTexts) {
    EXPECT_EQ(effect->getNumMeters(), 2);
    const auto outputName = [&](int32_t index, int32_t maxLength) {
        return guarded(maxLength, [&](char* b, int32_t l) { effect->getOutputName(index, b, l); });
    };
    // Meter names shrink the same way as channel names, keeping the digit: "VU Meter2", then "VU
    // 2", then "VU2".
    EXPECT_EQ(outputName(0, 40), "VU Meter 1");
    EXPECT_EQ(outputName(1, 10), "VU Meter 2");
    EXPECT_EQ(outputName(1, 9), "VU Meter2");
    EXPECT_EQ(outputName(1, 4), "VU 2");
    EXPECT_EQ(outputName(1, 3), "VU2");
    EXPECT_EQ(outputName(2, 40), "");

    char text[32];
    effect->getOutputUnit(0, text, 31);
    EXPECT_STREQ(text, "VU");
    struct Row {
        float normalised;
        const char* expected;
    };
    // A meter value is dB of the normalised value times 1.485. So 1/1.485 reads 0.00, and 1.0
    // reads 20·log10(1.485) ≈ 3.43.
    const Row rows[] = {{1.0f / 1.485f, "0.00"}, {1.0f, "3.43"}, {0.5f / 1.485f, "-6.02"}, {0.0f, "-oo"}};
    for (const Row& row : rows) {
        ASSERT_TRUE(effect->getOutputDisplayForValue(1, text, 31, row.normalised));
        EXPECT_STREQ(text, row.expected) << row.normalised;
    }
    EXPECT_FALSE(effect->getOutputDisplayForValue(2, text, 31, 0.5f));
}

TEST_F(ParameterTableTest, BankSwitchesOnlyWhenTheHostOrEditorSetsIt) {
    // With false as the last argument the current bank stays 0. With true, 2/3 on four steps is
    // step 2, so bank 2 becomes current.
    effect->setParameter(kBank, 2.0f / 3.0f, false);
    EXPECT_EQ(effect->getCurrentBank(), 0);
    effect->setParameter(kBank, 2.0f / 3.0f, true);
    EXPECT_EQ(effect->getCurrentBank(), 2);
    // Bank lives in bank 0 whatever bank is current, so its value follows the switch.
    EXPECT_EQ(shown(kBank), "C");
    effect->setParameter(kBank, 1.0f, true);
    EXPECT_EQ(effect->getCurrentBank(), 3);
    EXPECT_EQ(shown(kBank), "D");
}

TEST_F(ParameterTableTest, StepsSnapAndNonFiniteValuesBecomeZero) {
    // 0.4 on three steps snaps to the nearest step, 0.5. NaN becomes 0, and 1.7 clamps to 1.
    effect->setParameter(channelParameter(0, kTransformer), 0.4f, true);
    EXPECT_EQ(effect->getParameter(channelParameter(0, kTransformer)), 0.5f);
    effect->setParameter(kMix, std::numeric_limits<float>::quiet_NaN(), true);
    EXPECT_EQ(effect->getParameter(kMix), 0.0f);
    effect->setParameter(kMix, 1.7f, true);
    EXPECT_EQ(effect->getParameter(kMix), 1.0f);
}

} // namespace

namespace {

TEST_F(ParameterTableTest, ProductIdentityAndBusNames) {
    EXPECT_STREQ(effect->getProductName(), "Velmoran Mastering Compressor");
    EXPECT_STREQ(effect->getEffectName(), "Velmoran Mastering Compressor");
    EXPECT_STREQ(effect->getProductString(), "Velmoran Mastering Compressor");
    EXPECT_STREQ(effect->getShortName(), "VelmoranMC");
    EXPECT_STREQ(effect->getVendorName(), "Corvane");
    EXPECT_STREQ(effect->getVersionString(), "v1.5.1");
    const TQVersion version = effect->getVersion();
    // The fields pack as major·10000 + minor·100 + bugfix, so 10501 agrees with the version string
    // "v1.5.1".
    EXPECT_EQ(version.major * 10000 + version.minor * 100 + version.bugfix, 10501);
    const TQVersion framework = effect->getFrameworkVersion();
    EXPECT_EQ(framework.major * 10000 + framework.minor * 100 + framework.bugfix, 70200);
    EXPECT_EQ(effect->getUniqueID(), TQFourCC("VlMC"));
    EXPECT_EQ(effect->getManufacturerID(), TQFourCC("Tqzm"));
    EXPECT_EQ(effect->getFeatureFlags(), 0xE2u);
    EXPECT_EQ(effect->getNumFactoryPresets(), 31);

    char text[32];
    // Bus names follow the channel configuration: 2 in and 2 out gives stereo names, 1 in and 1
    // out gives mono names, and 2 in with 1 out is refused.
    ASSERT_TRUE(effect->setChannelConfig(2, 2));
    effect->getOutputBusName(0, text, 31);
    EXPECT_STREQ(text, "Stereo Out");
    effect->getOutputBusName(1, text, 31);
    EXPECT_STREQ(text, "Stereo Aux 1");
    ASSERT_TRUE(effect->setChannelConfig(1, 1));
    effect->getOutputBusName(0, text, 31);
    EXPECT_STREQ(text, "Mono Out");
    EXPECT_FALSE(effect->setChannelConfig(2, 1));
}

} // namespace
