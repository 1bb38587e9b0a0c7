/*
 * Checks how the unit presents its parameters to the host: the info of every id against a table,
 * names and error codes, value strings of stepped parameters, rounding and clamping of host
 * values, refusal of meter and unknown ids on write, and bank switching from the host. The helpers
 * wrap AudioUnitGetProperty and AudioUnitGetParameter. expectedParameters builds the 32-entry
 * table in id order: hardwire bypass, two channel sets of twelve, then seven globals.
 */
#include <cmath>
#include <limits>
#include <vector>

#include "HostFixture.h"

namespace {

// The flags each writable parameter must report exactly. CFNameRelease hands the name string to
// the caller, which the tests release.
constexpr AudioUnitParameterOptions kParameterFlags =
    kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable |
    kAudioUnitParameterFlag_IsElementMeta | kAudioUnitParameterFlag_ValuesHaveStrings |
    kAudioUnitParameterFlag_HasCFNameString | kAudioUnitParameterFlag_CFNameRelease;
// Meters differ: they are read-only and lack the writable and element-meta flags.
constexpr AudioUnitParameterOptions kMeterFlags =
    kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_MeterReadOnly |
    kAudioUnitParameterFlag_ValuesHaveStrings | kAudioUnitParameterFlag_HasCFNameString |
    kAudioUnitParameterFlag_CFNameRelease;

constexpr auto kGeneric = kAudioUnitParameterUnit_Generic;
constexpr auto kIndexed = kAudioUnitParameterUnit_Indexed;
constexpr auto kBoolean = kAudioUnitParameterUnit_Boolean;

// The host-side unit, maximum and default of one parameter; the minimum is 0 for all ids and is
// checked apart.
struct ExpectedInfo {
    AudioUnitParameterUnit unit;
    float maxValue;
    float defaultValue;
};

// One channel set: bypass, threshold, gain, bypass, threshold, ratio, attack, recover, gain,
// sidechain filter, transformer, meter select.
std::vector<ExpectedInfo> channelSet(float meterSelectDefault) {
    // Index maxima are step counts minus one: 23 gives 24 steps, 5 gives 6 and 2 gives 3. The two
    // sets differ only in the meter-select default.
    return {{kBoolean, 1, 1},  {kIndexed, 23, 0}, {kIndexed, 23, 6}, {kBoolean, 1, 1},
            {kIndexed, 23, 0}, {kIndexed, 5, 2},  {kIndexed, 5, 5},  {kIndexed, 5, 0},
            {kIndexed, 23, 6}, {kBoolean, 1, 0},  {kIndexed, 2, 2},  {kIndexed, 2, meterSelectDefault}};
}

std::vector<ExpectedInfo> expectedParameters() {
    // Id 0 comes first, then one set at ids 1 to 12 and the other at 13 to 24. So id 6 is the
    // first set's ratio and id 14 the second set's first threshold.
    std::vector<ExpectedInfo> table{{kBoolean, 1, 1}};
    for (const auto& info : channelSet(0))
        table.push_back(info);
    for (const auto& info : channelSet(1))
        table.push_back(info);
    // Ids 25 to 31: 26 is Mix, defaulting to 1, 28 is the four-way bank and 31 is oversampling.
    const std::vector<ExpectedInfo> globals = {
        {kIndexed, 1, 1}, {kGeneric, 1, 1.0f}, {kGeneric, 1, 0.10835914f},
        {kIndexed, 3, 0}, {kBoolean, 1, 0},    {kGeneric, 1, 0.19952624f},
        {kIndexed, 2, 0}};
    table.insert(table.end(), globals.begin(), globals.end());
    return table;
}

OSStatus parameterInfo(AudioUnit unit, AudioUnitParameterID id, AudioUnitParameterInfo& info,
                       AudioUnitScope scope = kAudioUnitScope_Global) {
    // Cleared first so that no stale name pointer survives a failed call. The parameter id travels
    // as the element.
    info = {};
    UInt32 size = sizeof info;
    return AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterInfo, scope, id, &info, &size);
}

// Returns the texts of the value-strings property, or an empty list if the call fails, passing the
// status out when asked. The array is released after copying.
std::vector<std::string> valueStrings(AudioUnit unit, AudioUnitParameterID id, OSStatus* status = nullptr) {
    CFArrayRef strings = nullptr;
    UInt32 size = sizeof strings;
    const OSStatus result = AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterValueStrings,
                                                 kAudioUnitScope_Global, id, &strings, &size);
    if (status != nullptr) *status = result;
    std::vector<std::string> texts;
    if (result != noErr) return texts;
    for (CFIndex i = 0; i < CFArrayGetCount(strings); ++i)
        texts.push_back(toStdString(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, i))));
    CFRelease(strings);
    return texts;
}

AudioUnitParameterValue parameter(AudioUnit unit, AudioUnitParameterID id) {
    // -1 lies outside every parameter's range, so a failed read shows.
    AudioUnitParameterValue value = -1;
    EXPECT_EQ(AudioUnitGetParameter(unit, id, kAudioUnitScope_Global, 0, &value), noErr);
    return value;
}

} // namespace

TEST(Parameters, InfoOfEveryIdAsATable) {
    UnitInstance unit;
    const std::vector<ExpectedInfo> expected = expectedParameters();
    ASSERT_EQ(expected.size(), 32u);
    // Ids 32 and 33 are meters and take the else branch, where the default is not checked.
    for (AudioUnitParameterID id = 0; id < 34; ++id) {
        SCOPED_TRACE(id);
        AudioUnitParameterInfo info{};
        ASSERT_EQ(parameterInfo(unit, id, info), noErr);
        ASSERT_NE(info.cfNameString, nullptr);
        EXPECT_EQ(toStdString(info.cfNameString), std::string(info.name));
        // Released because the flags include CFNameRelease.
        CFRelease(info.cfNameString);
        EXPECT_EQ(info.minValue, 0.0f);
        if (id < 32) {
            EXPECT_EQ(info.flags, kParameterFlags);
            EXPECT_EQ(info.unit, expected[id].unit);
            EXPECT_EQ(info.maxValue, expected[id].maxValue);
            EXPECT_FLOAT_EQ(info.defaultValue, expected[id].defaultValue);
        } else {
            EXPECT_EQ(info.flags, kMeterFlags);
            EXPECT_EQ(info.unit, kGeneric);
            EXPECT_EQ(info.maxValue, 1.0f);
        }
    }
}

TEST(Parameters, InfoNamesAndErrors) {
    UnitInstance unit;
    AudioUnitParameterInfo info{};
    const std::pair<AudioUnitParameterID, const char*> names[] = {
        {0, "Hardwire Bypass"}, {2, "Optical Threshold 1"}, {14, "Optical Threshold 2"}, {26, "Mix"},
        {31, "Oversampling"},   {32, "VU Meter 1"},         {33, "VU Meter 2"}};
    for (const auto& [id, name] : names) {
        ASSERT_EQ(parameterInfo(unit, id, info), noErr);
        EXPECT_STREQ(info.name, name);
        CFRelease(info.cfNameString);
    }
    // 34 is one past the last meter, and 0xFFFFFFFF is refused too. A valid id in input scope
    // fails on scope instead.
    EXPECT_EQ(parameterInfo(unit, 34, info), kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(parameterInfo(unit, 0xFFFFFFFF, info), kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(parameterInfo(unit, 0, info, kAudioUnitScope_Input), kAudioUnitErr_InvalidScope);
}

TEST(Parameters, ValueStringsOfSteppedParameters) {
    UnitInstance unit;
    using Texts = std::vector<std::string>;
    EXPECT_EQ(valueStrings(unit, 0), (Texts{"Out", "In"}));
    EXPECT_EQ(valueStrings(unit, 6), (Texts{"1.2:1", "2:1", "3:1", "4:1", "6:1", "Flood"}));
    EXPECT_EQ(valueStrings(unit, 11), (Texts{"Steel", "Iron", "Nickel"}));
    EXPECT_EQ(valueStrings(unit, 24), (Texts{"Optical", "Discrete", "Output"}));
    EXPECT_EQ(valueStrings(unit, 28), (Texts{"A", "B", "C", "D"}));
    EXPECT_EQ(valueStrings(unit, 31), (Texts{"Off", "2x", "4x"}));
    const Texts thresholds = valueStrings(unit, 2);
    // Threshold's maximum of 23 gives 24 strings, labelled from 1.
    ASSERT_EQ(thresholds.size(), 24u);
    EXPECT_EQ(thresholds.front(), "1");
    EXPECT_EQ(thresholds.back(), "24");

    // Continuous parameters, meters and unknown ids have none.
    for (AudioUnitParameterID id : {26u, 27u, 30u, 32u, 40u}) {
        OSStatus status = noErr;
        valueStrings(unit, id, &status);
        EXPECT_EQ(status, kAudioUnitErr_InvalidProperty) << id;
    }
}

TEST(Parameters, SteppedHostValuesRoundToTheNearestStep) {
    UnitInstance unit;
    struct Case {
        AudioUnitParameterValue host;
        AudioUnitParameterValue step;
    };
    // Outside the range and NaN land on the nearest end (NaN on the first step).
    const Case cases[] = {{2.4f, 2},
                          {2.6f, 3},
                          {0.49f, 0},
                          {4.5f, 5},
                          {-3.0f, 0},
                          {99.0f, 5},
                          {std::numeric_limits<float>::quiet_NaN(), 0},
                          {std::numeric_limits<float>::infinity(), 5}};
    // Ratio has steps 0 to 5. A value rounds to the nearest step, with halves going up, and the
    // effect gets step / 5. Example: 2.6 becomes 3, which reaches the effect as 0.6.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        ASSERT_EQ(AudioUnitSetParameter(unit, 6, kAudioUnitScope_Global, 0, c.host, 0), noErr);
        EXPECT_EQ(parameter(unit, 6), c.step);
        EXPECT_FLOAT_EQ(unit.effect()->getParameter(6), c.step / 5.0f);
    }
}

TEST(Parameters, ContinuousHostValuesAreNormalised) {
    UnitInstance unit;
    ASSERT_EQ(AudioUnitSetParameter(unit, 26, kAudioUnitScope_Global, 0, 0.25f, 0), noErr);
    EXPECT_EQ(parameter(unit, 26), 0.25f);
    ASSERT_EQ(AudioUnitSetParameter(unit, 26, kAudioUnitScope_Global, 0,
                                    std::numeric_limits<float>::quiet_NaN(), 0),
              noErr);
    // NaN clamps to 0 and 7 clamps to 1 on the 0..1 Mix.
    EXPECT_EQ(parameter(unit, 26), 0.0f);
    ASSERT_EQ(AudioUnitSetParameter(unit, 26, kAudioUnitScope_Global, 0, 7.0f, 0), noErr);
    EXPECT_EQ(parameter(unit, 26), 1.0f);
}

TEST(Parameters, IdsOutsideTheParametersNeverReachTheEffect) {
    UnitInstance unit;
    // The meter value before the writes, to show that none of them reached it.
    const float meterBefore = parameter(unit, 32);
    for (AudioUnitParameterID id : {32u, 33u, 34u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(AudioUnitSetParameter(unit, id, kAudioUnitScope_Global, 0, 0.5f, 0),
                  kAudioUnitErr_InvalidParameter)
            << id;
    }
    EXPECT_EQ(parameter(unit, 32), meterBefore);
    AudioUnitParameterValue value = 0;
    EXPECT_EQ(AudioUnitGetParameter(unit, 34, kAudioUnitScope_Global, 0, &value),
              kAudioUnitErr_InvalidParameter);
    // Other scopes keep what the host stores there and never reach the effect.
    EXPECT_EQ(AudioUnitSetParameter(unit, 6, kAudioUnitScope_Input, 0, 4.0f, 0), noErr);
    // The global ratio still reads its default, 2.
    EXPECT_EQ(parameter(unit, 6), 2.0f);
    // Element 5 is refused because the input scope has two elements.
    EXPECT_EQ(AudioUnitSetParameter(unit, 6, kAudioUnitScope_Input, 5, 4.0f, 0),
              kAudioUnitErr_InvalidElement);
}

TEST(Parameters, BankParameterFromTheHostSwitchesTheBank) {
    UnitInstance unit;
    // Mix 0.5 is stored in bank A. Switching to B shows B's Mix, the default 1, and switching back
    // restores 0.5.
    ASSERT_EQ(AudioUnitSetParameter(unit, 26, kAudioUnitScope_Global, 0, 0.5f, 0), noErr);
    ASSERT_EQ(AudioUnitSetParameter(unit, 28, kAudioUnitScope_Global, 0, 1.0f, 0), noErr);
    EXPECT_EQ(unit.effect()->getCurrentBank(), 1);
    EXPECT_EQ(parameter(unit, 26), 1.0f);
    ASSERT_EQ(AudioUnitSetParameter(unit, 28, kAudioUnitScope_Global, 0, 0.0f, 0), noErr);
    EXPECT_EQ(parameter(unit, 26), 0.5f);
}
