/*
 * Checks per-user preferences stored as property-list files. Values set in memory reach the file
 * only on synchronise, which also merges what other writers changed. A damaged file reads as empty
 * and is not rewritten, and domains or users that would leave the preferences folder are refused.
 * The fixture points HOME at a fresh temporary folder and clears XDG_CONFIG_HOME, so each test
 * starts with an empty store; its helpers fix the current user and any host.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/ScopedVariable.h"
#include "common/TemporaryFolder.h"
#include "corefoundation/CFTestHelpers.h"

namespace {

// Points HOME at a fresh folder (and XDG_CONFIG_HOME nowhere) for one test.
class CFPreferencesTest : public ::testing::Test {
protected:
    // Gives the file expected when XDG_CONFIG_HOME is unset: HOME/.config/<domain>.plist.
    std::filesystem::path file(const char* domain) const {
        return home_ / ".config" / (std::string(domain) + ".plist");
    }

    static void set(CFStringRef key, CFTypeRef value, CFStringRef domain) {
        CFPreferencesSetValue(key, value, domain, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    }
    static bool sync(CFStringRef domain) {
        return CFPreferencesSynchronize(domain, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    }
    static CFTypeRef copy(CFStringRef key, CFStringRef domain) {
        return CFPreferencesCopyValue(key, domain, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    }

    // Must be declared before homeVariable_, because members initialise in declaration order and
    // homeVariable_ reads home_.path(). Swapping them would read an unconstructed folder.
    TemporaryFolder home_;
    // Restored after the test, whatever it set.
    ScopedVariable homeVariable_{"HOME", home_.path().c_str()};
    ScopedVariable configVariable_{"XDG_CONFIG_HOME", nullptr};
};

} // namespace

TEST_F(CFPreferencesTest, ValuesRoundTripThroughTheFile) {
    float level = -12.5f;
    CFHolder<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberFloat32Type, &level));
    set(CFSTR("VUReferenceLevel"), number.get(), CFSTR("com.example.Round"));
    EXPECT_FALSE(std::filesystem::exists(file("com.example.Round"))); // only on synchronise
    ASSERT_TRUE(sync(CFSTR("com.example.Round")));
    ASSERT_TRUE(std::filesystem::exists(file("com.example.Round")));
    // stat must succeed before its mode is read. Masking with 0777 keeps only the permission bits,
    // and 0600 means read and write for the owner alone.
    struct stat info {};
    ASSERT_EQ(stat(file("com.example.Round").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The float -12.5 is written as a real element.
    EXPECT_NE(readTextFile(file("com.example.Round")).find("<real>-12.5"), std::string::npos);

    // Another writer changes the file; synchronising reads it back.
    writeTextFile(
        file("com.example.Round"),
        "<plist version=\"1.0\"><dict><key>VUReferenceLevel</key><integer>-18</integer></dict></plist>");
    // Synchronise picks up the file the other writer left. The stored value is now the integer
    // -18, which reads back as float -18.
    ASSERT_TRUE(sync(CFSTR("com.example.Round")));
    CFHolder<CFTypeRef> value(copy(CFSTR("VUReferenceLevel"), CFSTR("com.example.Round")));
    ASSERT_TRUE(value);
    float read = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(value.get()), kCFNumberFloat32Type, &read);
    EXPECT_EQ(read, -18.0f);

    // Removing a value.
    set(CFSTR("VUReferenceLevel"), nullptr, CFSTR("com.example.Round"));
    ASSERT_TRUE(sync(CFSTR("com.example.Round")));
    EXPECT_EQ(copy(CFSTR("VUReferenceLevel"), CFSTR("com.example.Round")), nullptr);
}

// A is pending in memory when another writer creates the file holding only B. Synchronise keeps
// both instead of overwriting B.
TEST_F(CFPreferencesTest, SynchroniseKeepsWhatOthersWroteMeanwhile) {
    set(CFSTR("A"), kCFBooleanTrue, CFSTR("com.example.Merge"));
    writeTextFile(file("com.example.Merge"),
                  "<plist><dict><key>B</key><string>theirs</string></dict></plist>");
    ASSERT_TRUE(sync(CFSTR("com.example.Merge")));
    CFHolder<CFTypeRef> a(copy(CFSTR("A"), CFSTR("com.example.Merge")));
    CFHolder<CFTypeRef> b(copy(CFSTR("B"), CFSTR("com.example.Merge")));
    EXPECT_EQ(a.get(), kCFBooleanTrue);
    EXPECT_EQ(toStdString(b.get()), "theirs");
}

// A value stored as the string "2" comes back as a string; it is not converted to a number.
TEST_F(CFPreferencesTest, WrongTypeIsHandedBackAsStored) {
    writeTextFile(file("com.example.Type"),
                  "<plist><dict><key>UIScaleFactor</key><string>2</string></dict></plist>");
    ASSERT_TRUE(sync(CFSTR("com.example.Type")));
    CFHolder<CFTypeRef> value(copy(CFSTR("UIScaleFactor"), CFSTR("com.example.Type")));
    ASSERT_TRUE(value);
    EXPECT_EQ(CFGetTypeID(value.get()), CFStringGetTypeID());
}

// The file ends mid-tag. Synchronise still succeeds and the key reads as absent. The file is left
// byte for byte as it was, not replaced with an empty list.
TEST_F(CFPreferencesTest, DamagedFileReadsEmptyAndStaysUntouched) {
    const std::string damaged = "<plist><dict><key>UIScaleFactor</key><integer>2</int";
    writeTextFile(file("com.example.Damaged"), damaged);
    EXPECT_TRUE(sync(CFSTR("com.example.Damaged")));
    EXPECT_EQ(copy(CFSTR("UIScaleFactor"), CFSTR("com.example.Damaged")), nullptr);
    EXPECT_EQ(readTextFile(file("com.example.Damaged")), damaged);
    // A root that is not a dictionary counts as damaged as well.
    writeTextFile(file("com.example.Damaged"), "<plist><array/></plist>");
    EXPECT_TRUE(sync(CFSTR("com.example.Damaged")));
    EXPECT_EQ(copy(CFSTR("UIScaleFactor"), CFSTR("com.example.Damaged")), nullptr);
}

// With XDG_CONFIG_HOME set, the file goes directly into that folder with no .config level, and
// nothing appears under HOME. The fixture's ScopedVariable restores the variable afterwards.
TEST_F(CFPreferencesTest, ConfigHomeTakesPrecedence) {
    TemporaryFolder config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    set(CFSTR("K"), kCFBooleanFalse, CFSTR("com.example.Xdg"));
    ASSERT_TRUE(sync(CFSTR("com.example.Xdg")));
    EXPECT_TRUE(std::filesystem::exists(config / "com.example.Xdg.plist"));
    EXPECT_FALSE(std::filesystem::exists(file("com.example.Xdg")));
}

// Domains with a parent step, a slash, a leading dot or no text are refused. Synchronise returns
// false, and copy does not hand back the value that was set.
TEST_F(CFPreferencesTest, RefusesDomainsOutsideTheFolderAndOtherUsers) {
    for (CFStringRef domain : {CFSTR("../escape"), CFSTR("a/b"), CFSTR(".hidden"), CFSTR("")}) {
        set(CFSTR("K"), kCFBooleanTrue, domain);
        EXPECT_FALSE(sync(domain)) << toStdString(domain);
        EXPECT_EQ(copy(CFSTR("K"), domain), nullptr);
    }
    // A named user other than the current one is refused as well.
    CFPreferencesSetValue(CFSTR("K"), kCFBooleanTrue, CFSTR("com.example.User"), CFSTR("someone"),
                          kCFPreferencesAnyHost);
    EXPECT_FALSE(
        CFPreferencesSynchronize(CFSTR("com.example.User"), CFSTR("someone"), kCFPreferencesAnyHost));
    // is_empty with an error code returns false on error. The check therefore fails if the folder
    // cannot be read, as well as if anything was written.
    std::error_code ignored;
    EXPECT_TRUE(std::filesystem::is_empty(home_.path(), ignored));
}

// kCFPreferencesAnyUser uses the same file the current user reads, so the value comes back through
// copy with the current user.
TEST_F(CFPreferencesTest, AnyUserSharesTheUserFile) {
    CFPreferencesSetValue(CFSTR("K"), kCFBooleanTrue, CFSTR("com.example.Any"), kCFPreferencesAnyUser,
                          kCFPreferencesAnyHost);
    ASSERT_TRUE(
        CFPreferencesSynchronize(CFSTR("com.example.Any"), kCFPreferencesAnyUser, kCFPreferencesAnyHost));
    CFHolder<CFTypeRef> value(copy(CFSTR("K"), CFSTR("com.example.Any")));
    EXPECT_EQ(value.get(), kCFBooleanTrue);
}

// XDG_CONFIG_HOME names a regular file, so the folder cannot be created and synchronise fails. The
// value set is still returned from memory.
TEST_F(CFPreferencesTest, UnwritableFolderKeepsChangesPending) {
    TemporaryFolder config;
    std::filesystem::path blocked = config / "blocked";
    writeTextFile(blocked, "a file where the folder should be");
    setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
    set(CFSTR("K"), kCFBooleanTrue, CFSTR("com.example.Pending"));
    EXPECT_FALSE(sync(CFSTR("com.example.Pending")));
    CFHolder<CFTypeRef> value(copy(CFSTR("K"), CFSTR("com.example.Pending")));
    EXPECT_EQ(value.get(), kCFBooleanTrue);
}
