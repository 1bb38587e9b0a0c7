/*
 * Exercises the platform file helpers: folder creation under a restrictive umask, file size and
 * opening, directory listing with entry kinds, bounded text formatting and version text. Each test
 * works inside its own temporary folder, so runs do not see each other's files.
 */
#include "common/ScopedVariable.h"
#include "common/TemporaryFolder.h"
#include "framework/platform/TQPlatform.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

TEST(MakeDirectory, AppliesTheExactModeUnderARestrictiveMask) {
    TemporaryFolder folder;
    // Under umask 077 a plain mkdir would give 0700, so reading back 0777 shows makeDirectory
    // applies the exact requested mode. umask returns the previous mask, and it is put back before
    // any assertion can end the test early.
    mode_t saved = umask(077);
    auto path = folder / "open";
    bool made = makeDirectory(path.c_str(), 0777);
    bool again = makeDirectory(path.c_str(), 0777);
    auto restricted = folder / "restricted";
    bool madeRestricted = makeDirectory(restricted.c_str(), 0750);
    mode_t during = umask(saved);
    EXPECT_EQ(during, 077u); // the mask was never touched

    ASSERT_TRUE(made);
    EXPECT_FALSE(again);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0777u);
    ASSERT_TRUE(madeRestricted);
    ASSERT_EQ(stat(restricted.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0750u);
    EXPECT_FALSE(makeDirectory((folder / "no" / "parent").c_str(), 0755));
    EXPECT_FALSE(makeDirectory(nullptr, 0755));
}

TEST(FileSize, MeasuresReadableFilesOnly) {
    TemporaryFolder folder;
    writeTextFile(folder / "empty", "");
    writeTextFile(folder / "five", "12345");
    EXPECT_EQ(fileSize((folder / "missing").c_str()), -1);
    EXPECT_EQ(fileSize((folder / "empty").c_str()), 0);
    EXPECT_EQ(fileSize((folder / "five").c_str()), 5);
    // A folder is not measured; it gets -1, like a missing path or null.
    EXPECT_EQ(fileSize(folder.path().c_str()), -1);
    EXPECT_EQ(fileSize(nullptr), -1);

    FILE* file = openFile((folder / "five").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    fclose(file);
    EXPECT_EQ(openFile((folder / "missing").c_str(), "rb"), nullptr);
}

TEST(DirectoryIteration, ListsNamesAndKinds) {
    TemporaryFolder folder;
    writeTextFile(folder / "Roboto-Regular.ttf", "x");
    std::filesystem::create_directory(folder / "Sub");
    std::filesystem::create_symlink("Roboto-Regular.ttf", folder / "Link.ttf");
    std::filesystem::create_symlink("Sub", folder / "LinkToSub");

    // The map is keyed by name. The test expects "." and "..", a regular file reported as Other,
    // and both links reported as links even when one points at a folder.
    std::map<std::string, int32_t> seen;
    void* handle = nullptr;
    for (const TQDirectoryEntry* entry = openDirectory(folder.path().c_str(), &handle); entry;
         entry = nextDirectoryEntry(handle))
        seen[entry->name] = entry->kind;
    closeDirectory(handle);

    std::map<std::string, int32_t> expected = {
        {".", kTQDirectoryEntryDirectory},
        {"..", kTQDirectoryEntryDirectory},
        {"Roboto-Regular.ttf", kTQDirectoryEntryOther},
        {"Sub", kTQDirectoryEntryDirectory},
        {"Link.ttf", kTQDirectoryEntrySymbolicLink},
        {"LinkToSub", kTQDirectoryEntrySymbolicLink},
    };
    EXPECT_EQ(seen, expected);
}

TEST(DirectoryIteration, MissingFolderGivesNullAndNoHandle) {
    void* handle = reinterpret_cast<void*>(1);
    EXPECT_EQ(openDirectory("/no/such/folder/anywhere", &handle), nullptr);
    EXPECT_EQ(handle, nullptr);
    // Closing and advancing accept a null handle, so cleanup needs no check after a failed open.
    closeDirectory(handle);
    EXPECT_EQ(nextDirectoryEntry(nullptr), nullptr);
    EXPECT_EQ(openDirectory(nullptr, &handle), nullptr);
}

TEST(FormatText, CutsAndAlwaysTerminates) {
    char buffer[8];
    // The answer is the length the whole output needs: "abcdef-42" is 9 characters, but 8 bytes
    // hold only 7 of them plus the terminator.
    EXPECT_EQ(formatText(buffer, sizeof buffer, "%s-%d", "abcdef", 42), 9);
    EXPECT_STREQ(buffer, "abcdef-");
    EXPECT_EQ(formatText(buffer, sizeof buffer, "%d", 7), 1);
    EXPECT_STREQ(buffer, "7");

    char untouched[4] = {'x', 'y', 'z', '\0'};
    // With a size of zero or below, or no buffer, nothing is written, yet the needed length is
    // still returned. A size of 1 leaves room for the terminator alone.
    EXPECT_EQ(formatText(untouched, 0, "%s", "abc"), 3);
    EXPECT_STREQ(untouched, "xyz");
    EXPECT_EQ(formatText(untouched, -5, "%s", "abc"), 3);
    EXPECT_STREQ(untouched, "xyz");
    EXPECT_EQ(formatText(nullptr, 10, "%s", "abc"), 3);
    EXPECT_EQ(formatText(untouched, 1, "%s", "abc"), 3);
    EXPECT_STREQ(untouched, "");
}

TEST(VersionText, JoinsTheThreeNumbers) {
    EXPECT_EQ(versionText({1, 5, 1}), "1.5.1");
    EXPECT_EQ(versionText({10, 0, -2}), "10.0.-2");
}
