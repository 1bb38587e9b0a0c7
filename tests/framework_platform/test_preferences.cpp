/*
 * Checks preference domain names and the reading and writing of integer and float preferences kept
 * in plist files. The fixture points HOME and XDG_CONFIG_HOME into a temporary folder, so each
 * file the tests inspect lands at config/<domain>.plist there. Reads must fall back to the
 * caller's default for missing, malformed or non-numeric data.
 */
#include "common/ScopedVariable.h"
#include "common/TemporaryFolder.h"
#include "framework/platform/TQPlatform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    // Declared before the two variables that point into it, so it exists when they are set. Being
    // destroyed last, it is removed only after the old values are put back.
    TemporaryFolder home_;
    ScopedVariable homeVariable_{"HOME", home_.path().c_str()};
    ScopedVariable configVariable_{"XDG_CONFIG_HOME", (home_ / "config").c_str()};
    const std::string product_ = preferenceDomainForShortName("VelmoranMC", kTQPreferenceScopeProduct);
    const std::string editor_ = preferenceDomainForShortName("VelmoranMC", kTQPreferenceScopeEditor);

    // The path the preference code is expected to use for a domain; tests plant or inspect files
    // there directly.
    std::filesystem::path file(const std::string& domain) const {
        return home_ / "config" / (domain + ".plist");
    }
};

} // namespace

TEST(PreferenceDomain, FollowsTheVendorPrefix) {
    EXPECT_EQ(preferenceDomainForShortName("VelmoranMC", kTQPreferenceScopeProduct),
              "com.corvane.plugins.VelmoranMC");
    EXPECT_EQ(preferenceDomainForShortName("VelmoranMC", kTQPreferenceScopeEditor),
              "com.corvane.plugins.VelmoranMC.VelmoranMC");
    EXPECT_EQ(preferenceDomainForShortName("VelmoranMC", kTQPreferenceScopeCommon),
              "com.corvane.plugins.Common");
    EXPECT_EQ(preferenceDomainForShortName(nullptr, kTQPreferenceScopeCommon), "com.corvane.plugins.Common");
    // A scope other than the three known ones gives an empty domain. So does a missing short name
    // for any scope but Common, which does not use the name.
    EXPECT_EQ(preferenceDomainForShortName("VelmoranMC", 3), "");
    EXPECT_EQ(preferenceDomainForShortName("VelmoranMC", -1), "");
    EXPECT_EQ(preferenceDomainForShortName(nullptr, kTQPreferenceScopeProduct), "");
}

TEST_F(PreferencesTest, ValuesRoundTrip) {
    // Argument orders differ: the float calls put the domain before the value or default, while
    // the integer calls put it after.
    writeFloatPreference("VUReferenceLevel", product_.c_str(), false, -14.5f);
    writeIntPreference("UIScaleFactor", 3, editor_.c_str(), false);
    EXPECT_TRUE(std::filesystem::exists(file(product_)));
    EXPECT_EQ(readFloatPreference("VUReferenceLevel", product_.c_str(), false, 0.0f), -14.5f);
    EXPECT_EQ(readIntPreference("UIScaleFactor", 1, editor_.c_str(), false), 3);
    // The same file serves every user here.
    EXPECT_EQ(readIntPreference("UIScaleFactor", 1, editor_.c_str(), true), 3);
    writeIntPreference("UIScaleFactor", 5, editor_.c_str(), true);
    EXPECT_EQ(readIntPreference("UIScaleFactor", 1, editor_.c_str(), false), 5);
}

TEST_F(PreferencesTest, NumbersConvertBetweenIntegerAndFloat) {
    writeFloatPreference("UIScaleFactor", editor_.c_str(), false, 2.75f);
    // A stored 2.75 reads back as the integer 2, and a stored -18 reads back as the float -18.0.
    EXPECT_EQ(readIntPreference("UIScaleFactor", 1, editor_.c_str(), false), 2);
    writeIntPreference("VUReferenceLevel", -18, product_.c_str(), false);
    EXPECT_EQ(readFloatPreference("VUReferenceLevel", product_.c_str(), false, 0.0f), -18.0f);
}

TEST_F(PreferencesTest, AnythingButANumberGivesTheDefault) {
    struct Case {
        const char* name;
        const char* contents; // nullptr: no file
    } cases[] = {
        {"missing file", nullptr},
        {"stored as text", "<plist><dict><key>UIScaleFactor</key><string>2</string></dict></plist>"},
        {"stored as boolean", "<plist><dict><key>UIScaleFactor</key><true/></dict></plist>"},
        {"damaged file", "<plist><dict><key>UIScaleFactor</key><integer>2</integer>"},
        {"binary noise", "bplist00\xFF\x01 noise"},
        {"other key only", "<plist><dict><key>Other</key><integer>2</integer></dict></plist>"},
    };
    for (const auto& c : cases) {
        // The file is removed on every pass, so no case sees the previous case's file.
        std::filesystem::remove(file(editor_));
        if (c.contents) writeTextFile(file(editor_), c.contents);
        EXPECT_EQ(readIntPreference("UIScaleFactor", 7, editor_.c_str(), false), 7) << c.name;
        EXPECT_EQ(readFloatPreference("UIScaleFactor", editor_.c_str(), false, 0.5f), 0.5f) << c.name;
    }
    // Reading leaves a damaged file as it was.
    writeTextFile(file(editor_), "<plist><dict>");
    readIntPreference("UIScaleFactor", 7, editor_.c_str(), false);
    EXPECT_EQ(readTextFile(file(editor_)), "<plist><dict>");
}

TEST_F(PreferencesTest, MissingTextsGiveTheDefault) {
    EXPECT_EQ(readIntPreference(nullptr, 4, product_.c_str(), false), 4);
    EXPECT_EQ(readIntPreference("UIScaleFactor", 4, nullptr, false), 4);
    // A domain containing "../" is refused: reads give the default, and the write leaves no file
    // outside the config folder.
    EXPECT_EQ(readFloatPreference("VUReferenceLevel", "../outside", false, 1.5f), 1.5f);
    writeIntPreference("UIScaleFactor", 2, "../outside", false);
    EXPECT_FALSE(std::filesystem::exists(home_ / "outside.plist"));
    // A write with no key only has to return.
    writeIntPreference(nullptr, 2, product_.c_str(), false);
}

TEST_F(PreferencesTest, NonFiniteFloatIsReturnedForTheCallerToClamp) {
    writeTextFile(file(product_), "<plist><dict><key>VUReferenceLevel</key><real>nan</real></dict></plist>");
    EXPECT_TRUE(std::isnan(readFloatPreference("VUReferenceLevel", product_.c_str(), false, 0.0f)));
    // As an integer the same value converts to a defined number.
    EXPECT_EQ(readIntPreference("VUReferenceLevel", 9, product_.c_str(), false), 0);
}
