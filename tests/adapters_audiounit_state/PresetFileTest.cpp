/*
 * Tests the .aupreset files written when a unit is instantiated. With XDG_DATA_HOME pointing at a
 * fresh folder, each test creates and discards a UnitInstance, then inspects
 * presetFolder(library). It checks the file names and that each file's property list restores the
 * matching parameters. It also checks that existing files are left alone, the folder modes, the
 * fallback when no folder can be made, and the name sanitising in AUPresetFileName and
 * AUSafePresetName.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "StateFixture.h"
#include "adapters/audiounit/AUAdapterPresetFiles.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> factoryPresetNames() {
    UnitInstance unit;
    CFArrayRef presets = nullptr;
    UInt32 size = sizeof presets;
    EXPECT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0,
                                   &presets, &size),
              noErr);
    // Releases the copied array; the loop also copes with a null result.
    CFHolder<CFArrayRef> held(presets);
    std::vector<std::string> names;
    for (CFIndex i = 0; presets != nullptr && i < CFArrayGetCount(presets); ++i)
        names.push_back(
            toStdString(static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i))->presetName));
    return names;
}

std::set<std::string> filesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    // The error_code form makes a missing folder yield an empty set instead of throwing.
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

std::string numbered(int number, const std::string& name) {
    char prefix[8];
    // Zero-padded and 1-based at the call sites: preset index 3 becomes "04 " and then "04
    // Name.aupreset".
    snprintf(prefix, sizeof prefix, "%02d ", number);
    return prefix + name + ".aupreset";
}

} // namespace

TEST(PresetFiles, EveryFactoryPresetAndTheDefaultStateGetAFile) {
    const std::vector<std::string> names = factoryPresetNames();
    // Without this check, names[i] below could read past the end.
    ASSERT_EQ(names.size(), static_cast<size_t>(kNumFactoryPresets));
    const std::string library = freshFolder("library-all");
    const ScopedVariable home("XDG_DATA_HOME", library.c_str());
    { UnitInstance unit; }

    const std::string folder = presetFolder(library);
    std::set<std::string> expected{"Default.aupreset"};
    for (int i = 0; i < kNumFactoryPresets; ++i)
        expected.insert(numbered(i + 1, names[static_cast<size_t>(i)]));
    EXPECT_EQ(filesIn(folder), expected);

    // Each an XML property list that a unit takes as its state.
    UnitInstance defaults;
    // The extra last step, i == kNumFactoryPresets, checks Default.aupreset.
    for (int i = 0; i <= kNumFactoryPresets; ++i) {
        const bool isDefault = i == kNumFactoryPresets;
        const std::string name = isDefault ? "Default" : names[static_cast<size_t>(i)];
        SCOPED_TRACE(name);
        CFPropertyListFormat format = 0;
        CFHolder<CFPropertyListRef> file(
            copyPropertyListFile(folder + (isDefault ? "Default.aupreset" : numbered(i + 1, name)), &format));
        ASSERT_NE(file.get(), nullptr);
        EXPECT_EQ(format, kCFPropertyListXMLFormat_v1_0);
        ASSERT_EQ(CFGetTypeID(file), CFDictionaryGetTypeID());
        EXPECT_EQ(CFDictionaryGetCount(static_cast<CFDictionaryRef>(file.get())), 6);

        UnitInstance unit;
        // Loading the file as class info must name the preset, and give the same parameters as a
        // default unit or one with preset i selected.
        ASSERT_EQ(setClassInfo(unit, file), noErr);
        EXPECT_EQ(presentPresetName(unit), name);
        if (isDefault) {
            EXPECT_EQ(parameters(unit), parameters(defaults));
        } else {
            UnitInstance selected;
            ASSERT_EQ(selectPreset(selected, i), noErr);
            EXPECT_EQ(parameters(unit), parameters(selected));
        }
    }
}

TEST(PresetFiles, OnlyMissingFilesAreWritten) {
    const std::string library = freshFolder("library-missing");
    const ScopedVariable home("XDG_DATA_HOME", library.c_str());
    { UnitInstance unit; }
    const std::string folder = presetFolder(library);
    const std::set<std::string> all = filesIn(folder);
    ASSERT_EQ(all.size(), static_cast<size_t>(kNumFactoryPresets + 1));
    // The set is sorted, so these are the fifth and sixth file names in order, whatever they are.
    const std::string deleted = folder + *std::next(all.begin(), 4);
    const std::string edited = folder + *std::next(all.begin(), 5);
    const std::vector<uint8_t> original = readFileBytes(deleted);
    fs::remove(deleted);
    std::ofstream(edited, std::ios::trunc) << "edited by the user";

    { UnitInstance unit; }
    EXPECT_EQ(filesIn(folder), all);
    EXPECT_EQ(readFileBytes(deleted), original);
    const std::vector<uint8_t> kept = readFileBytes(edited);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "edited by the user");
}

TEST(PresetFiles, TheFoldersAreMadeLevelByLevel) {
    const std::string library = freshFolder("library-levels");
    const ScopedVariable home("XDG_DATA_HOME", library.c_str());
    { UnitInstance unit; }
    std::string path = library;
    for (const char* level : {"Audio", "Presets", "Corvane", "Velmoran Mastering Compressor"}) {
        path += std::string("/") + level;
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // Each of the four levels is created as a directory with mode 0755.
        EXPECT_EQ(info.st_mode & 07777, 0755u) << path;
    }
}

TEST(PresetFiles, AFolderThatCannotBeMadeOrWrittenIsPassedOver) {
    // "Audio" taken by a file; no usable folder at all.
    const std::string blocked = freshFolder("library-blocked");
    // A file named "Audio" stops the first folder level from being made.
    std::ofstream(blocked + "/Audio") << "not a folder";
    for (const char* library : {blocked.c_str(), "relative/path"}) {
        SCOPED_TRACE(library);
        const ScopedVariable home("XDG_DATA_HOME", library);
        UnitInstance unit;
        CFHolder<CFDictionaryRef> state(copyClassInfo(unit));
        EXPECT_NE(state.get(), nullptr);
    }
    EXPECT_EQ(filesIn(blocked), std::set<std::string>{"Audio"});
    // A relative XDG_DATA_HOME writes nothing relative to the working directory, yet the unit
    // still returns its state.
    EXPECT_FALSE(fs::exists("relative"));
}

// A fresh account: the data folder (XDG_DATA_HOME, or ~/.local/share without it) and whatever is
// missing above it are made private, then the preset folders and files as always.
TEST(PresetFiles, AMissingDataFolderIsMadePrivate) {
    const std::string home = freshFolder("fresh-home");
    const std::string named = freshFolder("named-parent") + "/data/home";
    struct Case {
        const char* dataHome;
        std::string library;
        std::vector<std::string> made;
    };
    // With no XDG_DATA_HOME, ~/.local and ~/.local/share are made under the fake HOME. A named
    // path whose last two levels are missing has both made. Either way they get mode 0700.
    for (const Case& c : {Case{nullptr, home + "/.local/share", {home + "/.local", home + "/.local/share"}},
                          Case{named.c_str(), named, {named.substr(0, named.rfind('/')), named}}}) {
        SCOPED_TRACE(c.library);
        {
            const ScopedVariable homeVariable("HOME", home.c_str());
            const ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome);
            UnitInstance unit;
        }
        for (const std::string& folder : c.made) {
            struct stat info {};
            ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
            EXPECT_TRUE(S_ISDIR(info.st_mode));
            EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
        }
        // 32 files: 31 numbered presets plus Default.
        EXPECT_EQ(filesIn(presetFolder(c.library)).size(), 32u);
    }
}

TEST(PresetFiles, NamesNeverLeaveTheFolder) {
    const std::string folder = "/lib/Presets/";
    struct Case {
        const char* name;
        const char* file;
    };
    const Case cases[] = {
        {"Gentle Glue", "01 Gentle Glue.aupreset"},
        {"a/b", "01 a-b.aupreset"},
        {"../../etc/passwd", "01 __-..-etc-passwd.aupreset"},
        {".hidden", "01 _hidden.aupreset"},
        {"/", "01 -.aupreset"},
        {"", "01 .aupreset"},
    };
    for (const Case& c : cases) {
        const std::string path = AUPresetFileName(folder, 0, 31, c.name);
        // Slashes become '-' and leading dots '_', while dots further in stay, so
        // "../../etc/passwd" gives "__-..-etc-passwd".
        EXPECT_EQ(path, folder + c.file) << c.name;
        EXPECT_EQ(path.find('/', folder.size()), std::string::npos) << c.name;
    }
    EXPECT_EQ(AUPresetFileName(folder, 30, 31, "x"), folder + "31 x.aupreset");
    // An index equal to the count selects Default. The digit width follows the count, so 120
    // presets give "007".
    EXPECT_EQ(AUPresetFileName(folder, 31, 31, "x"), folder + "Default.aupreset");
    EXPECT_EQ(AUPresetFileName(folder, 6, 120, "x"), folder + "007 x.aupreset");
    EXPECT_EQ(AUSafePresetName("..."), "___");
}

TEST(PresetFiles, LongNamesAreCutBetweenCharacters) {
    // 62 ASCII bytes and a two-byte character: 64 bytes, cut before the character.
    const std::string ascii(62, 'a');
    // 64 bytes exceed the 63-byte limit. Cutting at 63 would split the two-byte character, so it
    // is dropped whole and 62 bytes remain.
    EXPECT_EQ(AUSafePresetName((ascii + "\xC3\xA9").c_str()), ascii);
    // "b" brings the ASCII part to exactly 63 bytes, and the character after it is dropped.
    EXPECT_EQ(AUSafePresetName((ascii + "b\xC3\xA9").c_str()), ascii + "b");
    EXPECT_EQ(AUSafePresetName(std::string(100, 'z').c_str()).size(), 63u);
}
