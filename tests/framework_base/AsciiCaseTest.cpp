/*
 * Checks that only the letters A to Z change case, bytes above 0x7F and the letters' neighbours
 * pass through, and the single-character form works at compile time.
 */
#include <gtest/gtest.h>

#include "framework/base/TQAsciiCase.h"

TEST(AsciiCase, LowersAsciiLettersOnly) {
    EXPECT_EQ(TQAsciiLowered("Buss HEAVY 2.WAV"), "buss heavy 2.wav");
    EXPECT_EQ(TQAsciiLowered("@[`{"), "@[`{"); // the neighbours of the letter ranges
    EXPECT_EQ(TQAsciiLowered("\xC3\x89t\xC3\xA9"), "\xC3\x89t\xC3\xA9");
    EXPECT_EQ(TQAsciiLowered(""), "");
    static_assert(TQAsciiLower('Z') == 'z' && TQAsciiLower('a') == 'a' && TQAsciiLower('0') == '0');
}
