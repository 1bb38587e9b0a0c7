/*
 * Tests the text helpers. TQAbbreviate picks the longest separator-split alternative that fits a
 * limit, and TQAppendAbbreviated does the same for the room left after existing text.
 * TQFormatNumber formats numbers with fixed decimals and an optional plus sign, and prints "oo" or
 * "-oo" for values that don't fit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "framework/effect/TQText.h"

namespace {

std::string abbreviate(const char* list, int32_t maxLength, char separator = '\n') {
    // Filling with 0x7f exposes any byte the call fails to write. c_str then stops at the
    // terminator the call wrote.
    std::string buffer(static_cast<size_t>(maxLength) + 1, '\x7f');
    TQAbbreviate(buffer.data(), list, separator, maxLength);
    return buffer.c_str();
}

std::string format(double value, int32_t decimals, bool showPlus = false, int32_t maxLength = 31) {
    char buffer[64];
    std::memset(buffer, 0x7f, sizeof buffer);
    TQFormatNumber(buffer, maxLength, showPlus, decimals, value);
    return buffer;
}

} // namespace

// Alternatives are tried longest first. When none fits, the shortest one is cut to the limit, so a
// limit of 2 gives "By".
TEST(Abbreviation, PicksTheLongestAlternativeThatFits) {
    const char* list = "Hardwire Bypass\nBypass\nByp";
    const struct {
        int32_t maxLength;
        const char* expected;
    } cases[] = {{40, "Hardwire Bypass"},
                 {15, "Hardwire Bypass"},
                 {14, "Bypass"},
                 {6, "Bypass"},
                 {5, "Byp"},
                 {3, "Byp"},
                 {2, "By"},
                 {0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(abbreviate(list, c.maxLength), c.expected) << "L = " << c.maxLength;
}

TEST(Abbreviation, ReturnsTheUncutLengthAndNeverWritesPastTheBuffer) {
    char buffer[3] = {'x', 'x', 'x'};
    // The return value 3 is the length of the chosen alternative before it was cut.
    EXPECT_EQ(TQAbbreviate(buffer, "Hardwire Bypass\nBypass\nByp", '\n', 2), 3);
    EXPECT_STREQ(buffer, "By");
    // Separator 0: the whole text, cut.
    EXPECT_EQ(abbreviate("One\nTwo", 5, 0), "One\nT");
}

TEST(Abbreviation, AppendKeepsTheTotalWithinTheLimit) {
    char buffer[12] = "Level";
    // The limit of 8 counts the whole string. "Level" uses 5, leaving 3, so " L" is the longest
    // suffix that fits; in full no room is left, so nothing is appended.
    TQAppendAbbreviated(buffer, " Left\n L\nL", '\n', 8);
    EXPECT_STREQ(buffer, "Level L");
    char full[6] = "Level";
    TQAppendAbbreviated(full, "XYZ", 0, 5);
    EXPECT_STREQ(full, "Level");
}

TEST(NumberFormatter, FormatsAsTheDisplayTextsNeed) {
    const struct {
        double value;
        int32_t decimals;
        bool showPlus;
        const char* expected;
    } cases[] = {
        {-0.004, 2, false, "0.00"}, {12.345, 1, true, "+12.3"},   {6.5, 0, false, "7"},
        {12345678, 0, false, "oo"}, {-12345678, 2, false, "-oo"}, {9999999.4, 0, false, "9999999"},
        {-3.26, 1, false, "-3.3"},  {0.05, 1, true, "+0.1"},      {1.005, 7, false, "1.0050000"},
        {0.0, 0, true, "0"},        {-0.0, 2, true, "0.00"},      {1e300, 1, false, "oo"},
        {-14.0, 1, true, "-14.0"},  {100, 0, false, "100"},       {0.125, 3, false, "0.125"},
    };
    // 6.5 rounds up to 7 and −0.004 rounds to an unsigned 0.00; zero never gets a plus. Eight
    // integer digits overflow to "oo" or "-oo", while 9999999 still fits.
    for (const auto& c : cases)
        EXPECT_EQ(format(c.value, c.decimals, c.showPlus), c.expected) << c.value << " d=" << c.decimals;
}

TEST(NumberFormatter, NotANumberAndTinyBuffersAreSafe) {
    // NaN prints as "-oo". When a limit is too small, the decimals are dropped first and the
    // integer part is kept whole if it fits.
    EXPECT_EQ(format(std::numeric_limits<double>::quiet_NaN(), 1), "-oo");
    EXPECT_EQ(format(std::numeric_limits<double>::infinity(), 1), "oo");
    EXPECT_EQ(format(-123.456, 2, false, 4), "-123");
    EXPECT_EQ(format(123.456, 2, false, 3), "123");
    EXPECT_EQ(format(123.456, 2, false, 0), "");
}
