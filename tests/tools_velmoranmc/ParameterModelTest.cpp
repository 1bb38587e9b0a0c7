/*
 * Tests the tool's parameter model. resolveValue turns a user's text into a parameter value,
 * resolveParameter finds a parameter by index, identifier or name, and describeValueTexts shortens
 * lists of texts. Parameters are built with stepped, whose value is a step index into its texts,
 * or with continuous, whose value is read through a ValueTexts pair of a display and an optional
 * parser modelled on the unit's. Each case expects either a value within 2e-4, or a failure with
 * the usage exit code, an untouched value and a message containing a given piece.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/velmoranmc/ParameterModel.h"

using namespace velmoranmc;

namespace {

// Parameters and texts shaped like the ones the compressor reports.
ParameterDescription stepped(uint32_t id, const char* identifier, const char* name,
                             std::vector<std::string> texts) {
    ParameterDescription parameter;
    parameter.id = id;
    parameter.identifier = identifier;
    parameter.name = name;
    // Steps equals the number of texts and the top value is the last index: six texts give
    // maxValue 5.
    parameter.steps = static_cast<uint32_t>(texts.size());
    parameter.maxValue = static_cast<float>(texts.size() - 1);
    parameter.valueTexts = std::move(texts);
    return parameter;
}

ParameterDescription continuous(uint32_t id, const char* identifier, const char* name) {
    ParameterDescription parameter;
    parameter.id = id;
    parameter.identifier = identifier;
    parameter.name = name;
    // Only id, identifier and name are set; every other field keeps its default.
    return parameter;
}

std::vector<std::string> numbers(int count) {
    std::vector<std::string> texts;
    for (int i = 1; i <= count; ++i)
        texts.push_back(std::to_string(i));
    return texts;
}

// Formats one double with a printf pattern into at most 31 characters.
std::string format(const char* pattern, double value) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The unit's own parser answers the current value for texts it cannot read.
ValueTexts mixTexts() {
    // Shows 0.5 as "50 %", rounding half up. The parser answers 1 for every text, so the case
    // expecting 0.5 from "50" passes only when resolveValue does not take this parser's answer as
    // it stands.
    return {[](float v) { return format("%.0f %%", std::floor(100.0 * static_cast<double>(v) + 0.5)); },
            [](const std::string&) { return std::optional<float>(1.0f); }};
}

ValueTexts frequencyTexts() {
    // Maps 0 to 20 Hz and 1 to 666 Hz linearly, so 90 Hz is 70/646. No parser is given for this
    // control.
    return {
        [](float v) { return format("%.0f Hz", std::floor(20.0 + 646.0 * static_cast<double>(v) + 0.5)); },
        nullptr};
}

ValueTexts referenceTexts() {
    auto display = [](float v) {
        if (v <= 1e-6f) return std::string("-oo dB");
        // Values are clamped to 1 before the logarithm, so the display never passes 0.0 dB. At or
        // below 1e-6, which is -120 dB, it shows "-oo dB", matching the range the refusal test
        // names.
        const double db = 20.0 * std::log10(static_cast<double>(std::min(1.0f, v)));
        return format(db > 0.05 ? "+%.1f dB" : "%.1f dB", db);
    };
    // Reads only digits, a minus sign and a decimal mark. For "-14,5dB" the digits give 145, the
    // comma sets the divisor to 1 and the 5 raises it to 10, so -14.5 dB, which is 10^(-14.5/20) ≈
    // 0.18836.
    auto parse = [](const std::string& text) {
        double number = 0, divisor = 0;
        bool negative = false;
        for (char c : text) {
            if (c == '-') negative = true;
            if (c >= '0' && c <= '9') {
                number = number * 10 + (c - '0');
                if (divisor > 0) divisor *= 10;
            }
            if (c == '.' || c == ',') divisor = 1;
        }
        const double db = (negative ? -number : number) / std::max(divisor, 1.0);
        // Clamped to 1, so "+3 dB" parses to the same value as "0 dB".
        return std::optional<float>(static_cast<float>(std::min(1.0, std::pow(10.0, db / 20.0))));
    };
    return {display, parse};
}

const ParameterDescription kRatio =
    stepped(6, "DRa1", "Discrete Ratio 1", {"1.2:1", "2:1", "3:1", "4:1", "6:1", "Flood"});
const ParameterDescription kAttack =
    stepped(7, "DAt1", "Discrete Attack 1", {"0.1 ms", "0.5 ms", "1 ms", "5 ms", "10 ms", "30 ms"});
// Texts 1 to 24, so the text "5" is step 4 and "0" matches no text.
const ParameterDescription kThreshold = stepped(2, "OTh1", "Optical Threshold 1", numbers(24));
const ParameterDescription kMode = stepped(25, "Link", "Mode", {"Dual Mono", "Stereo"});
const ParameterDescription kMix = continuous(26, "kMix", "Mix");
const ParameterDescription kFrequency = continuous(27, "SCHP", "Sidechain HP Freq");
const ParameterDescription kReference = continuous(30, "VURf", "VU Reference Level");

struct ValueCase {
    const ParameterDescription* parameter;
    ValueTexts texts;
    const char* text;
    float expected;
};

} // namespace

// VALUE as a user means it: the shown texts with or without unit and spacing, then a number in
// the unit shown; the host's own numbers only behind "au:".
TEST(ResolveValue, TextsThenNumbersInTheUnitShownThenHostNumbersWithPrefix) {
    // For stepped parameters a number is read in the unit the texts show, and only "au:" takes the
    // raw step. For continuous ones a number is read in the display's unit, and "au:" takes the 0
    // to 1 value directly.
    const ValueCase cases[] = {
        {&kRatio, {}, "4:1", 3},
        {&kRatio, {}, "4 : 1", 3},
        {&kRatio, {}, " flood ", 5},
        {&kRatio, {}, "2", 1}, // the ratio that shows 2, not step 2
        {&kRatio, {}, "1.2", 0},
        {&kRatio, {}, "au:2", 2},
        {&kAttack, {}, "5", 3}, // "5 ms", not step 5
        {&kAttack, {}, "5ms", 3},
        {&kAttack, {}, "5 ms", 3},
        {&kAttack, {}, "0.5", 1},
        {&kAttack, {}, "AU:5", 5},
        {&kThreshold, {}, "5", 4}, // the text "5" is step 4
        {&kThreshold, {}, "au:0", 0},
        {&kMode, {}, "dual mono", 0},
        {&kMode, {}, "DualMono", 0},
        {&kMode, {}, "au:1", 1},
        {&kMix, mixTexts(), "50", 0.5f},
        {&kMix, mixTexts(), "50 %", 0.5f},
        {&kMix, mixTexts(), "50%", 0.5f},
        {&kMix, mixTexts(), "100", 1.0f},
        {&kMix, mixTexts(), "0", 0.0f},
        {&kMix, mixTexts(), "1", 0.01f},
        {&kMix, mixTexts(), "1.0", 0.01f}, // the same number as "1"
        {&kMix, mixTexts(), "au:0.25", 0.25f},
        {&kFrequency, frequencyTexts(), "90 Hz", 70.0f / 646.0f},
        {&kFrequency, frequencyTexts(), "666", 1.0f},
        {&kFrequency, frequencyTexts(), "20hz", 0.0f},
        {&kFrequency, frequencyTexts(), "1e2", 80.0f / 646.0f},
        {&kFrequency, frequencyTexts(), "au:0.5", 0.5f},
        {&kReference, referenceTexts(), "-12 dB", 0.25118864f},
        {&kReference, referenceTexts(), "-12", 0.25118864f},
        {&kReference, referenceTexts(), "-14,5dB", 0.18836491f},
        {&kReference, referenceTexts(), "-oo", 0.0f},
        {&kReference, referenceTexts(), "0 dB", 1.0f},
        {&kReference, referenceTexts(), "au:0.5", 0.5f},
    };
    for (const ValueCase& c : cases) {
        // Starts at -1, a value no case expects, so an unset result shows.
        float value = -1;
        ToolError error;
        ASSERT_TRUE(resolveValue(*c.parameter, c.text, c.texts, value, error))
            << c.parameter->name << " '" << c.text << "': " << error.message;
        EXPECT_NEAR(value, c.expected, 2e-4) << c.parameter->name << " '" << c.text << "'";
    }
}

TEST(ResolveValue, RefusesValuesOutOfRangeAndWithTheWrongUnit) {
    const struct {
        const ParameterDescription* parameter;
        ValueTexts texts;
        const char* text;
        const char* messagePart;
    } cases[] = {
        {&kRatio, {}, "7:1", "1.2:1, 2:1, 3:1, 4:1, 6:1, Flood (or au:0 to au:5, the step)"},
        {&kRatio, {}, "5", "Discrete Ratio 1 (DRa1)"},
        {&kRatio, {}, "au:6", "au: takes a step from 0 to 5"},
        {&kRatio, {}, "au:1.5", "au: takes a step from 0 to 5"},
        {&kRatio, {}, "au:x", "not a host value"},
        {&kAttack, {}, "5 s", "0.1 ms, 0.5 ms"},
        {&kThreshold, {}, "25", "1 to 24"},
        {&kThreshold, {}, "0", "1 to 24"}, // no longer a step index
        {&kMix, mixTexts(), "150", "0 % to 100 %"},
        {&kMix, mixTexts(), "-1", "out of range"},
        {&kMix, mixTexts(), "50 Hz", "set in %"},
        {&kMix, mixTexts(), "loud", "not a value of Mix"},
        {&kMix, mixTexts(), "au:2", "au: takes a number from 0 to 1"},
        // The range names the lowest level the control really shows, then its "-oo" end.
        {&kReference, referenceTexts(), "+3 dB", "-120.0 dB to 0.0 dB, or -oo dB"},
        {&kReference, referenceTexts(), "-130", "-120.0 dB to 0.0 dB, or -oo dB"},
        {&kFrequency, frequencyTexts(), "700 Hz", "20 Hz to 666 Hz"},
    };
    for (const auto& c : cases) {
        float value = -1;
        ToolError error;
        EXPECT_FALSE(resolveValue(*c.parameter, c.text, c.texts, value, error)) << c.text;
        EXPECT_EQ(error.exitCode, kExitUsage);
        EXPECT_NE(error.message.find(c.messagePart), std::string::npos) << error.message;
        // A refusal leaves the value as it was.
        EXPECT_EQ(value, -1) << c.text;
    }
}

TEST(ResolveParameter, ByIndexIdentifierOrName) {
    // A meter with id 31 and an empty identifier, placed last so both its index and its name are
    // refused as read-only.
    ParameterDescription meter = continuous(31, "", "VU Meter 1");
    meter.meter = true;
    const std::vector<ParameterDescription> parameters = {kThreshold, kRatio, kMode, kMix, meter};
    // Numbers are matched against ids: "6" is kRatio at position 1 and "2" is kThreshold at
    // position 0, not positions 6 or 2.
    const struct {
        const char* text;
        size_t expected;
    } cases[] = {
        {"6", 1},
        {"DRa1", 1},
        {"dra1", 1},
        {"Discrete Ratio 1", 1},
        {" discrete  RATIO 1 ", 1},
        {"Mode", 2},
        {"Link", 2},
        {"kMix", 3},
        {"mix", 3},
        {"2", 0},
    };
    for (const auto& c : cases) {
        // 99 marks a position the call did not set.
        size_t position = 99;
        ToolError error;
        ASSERT_TRUE(resolveParameter(parameters, c.text, position, error)) << c.text << ": " << error.message;
        EXPECT_EQ(position, c.expected) << c.text;
    }
    const struct {
        const char* text;
        const char* messagePart;
    } failures[] = {
        {"Foo", "unknown parameter 'Foo'"},      {"31", "read-only meter"}, {"VU Meter 1", "read-only meter"},
        {"40", "no parameter has the index 40"}, {"", "needs a parameter"},
    };
    for (const auto& f : failures) {
        size_t position = 99;
        ToolError error;
        EXPECT_FALSE(resolveParameter(parameters, f.text, position, error)) << f.text;
        EXPECT_EQ(error.exitCode, kExitUsage);
        EXPECT_NE(error.message.find(f.messagePart), std::string::npos) << error.message;
    }
}

TEST(DescribeValueTexts, ShortensRunsOfNumbers) {
    // Runs of three or more consecutive numbers collapse to "first to last", while a run of two,
    // like 1 and 2 here, stays listed.
    EXPECT_EQ(describeValueTexts(numbers(24)), "1 to 24");
    EXPECT_EQ(describeValueTexts({"Out", "In"}), "Out, In");
    EXPECT_EQ(describeValueTexts({"1", "2", "x", "4", "5", "6"}), "1, 2, x, 4 to 6");
}
