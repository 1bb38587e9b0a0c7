/*
 * Tests the page table cache file: its path in a bundle's Resources folder, generation on the
 * first request, reading back on later ones, and the sizes reported to callers. Before each test
 * the fixture builds a bundle with Contents/Resources in a temporary folder. ask counts the
 * generator's runs, which tells a cache hit from a fresh generation.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/TemporaryFolder.h"
#include "framework/xml/TQPageTableFile.h"

namespace {

class PageTableFile : public ::testing::Test {
protected:
    void SetUp() override {
        bundle_ = root_ + "/Test.component";
        ASSERT_EQ(mkdir(bundle_.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((bundle_ + "/Contents").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((bundle_ + "/Contents/Resources").c_str(), 0755), 0);
        path_ = TQPageTableCachePath(bundle_, "Test");
    }

    // Generates "<T/>" and counts the calls.
    int32_t ask(const std::string& path, char* buffer, int32_t size, bool succeed = true) {
        // The generator writes the four characters of <T/>, so a full answer is 5 with the
        // terminator; succeed=false makes generation fail.
        return TQPageTableFromCache(
            path,
            [&](std::string& text) {
                ++generated_;
                text = "<T/>";
                return succeed;
            },
            buffer, size);
    }

    static bool exists(const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0;
    }

    TemporaryFolder folder_{"vmc-pagetable"};
    // Declared after folder_, so the folder exists when its path is read.
    const std::string root_ = folder_.path();
    std::string bundle_, path_;
    int generated_ = 0;
};

} // namespace

TEST_F(PageTableFile, CachePathOnlyFromTheBundleAndFixedNames) {
    EXPECT_EQ(TQPageTableCachePath("/b/X.component", "X"), "/b/X.component/Contents/Resources/X.xml");
    EXPECT_EQ(TQPageTableCachePath("", "X"), "");
    EXPECT_EQ(TQPageTableCachePath("/b", ""), "");
    // A name that is empty, or is or contains "..", gives no path.
    EXPECT_EQ(TQPageTableCachePath("/b", "../x"), "");
    EXPECT_EQ(TQPageTableCachePath("/b", ".."), "");
}

TEST_F(PageTableFile, FirstCallCreatesTheFileLaterCallsReturnIt) {
    // A null buffer with size 0 asks for the size only; the first ask also writes the file.
    EXPECT_EQ(ask(path_, nullptr, 0), 5);
    EXPECT_TRUE(exists(path_));
    EXPECT_EQ(ask(path_, nullptr, 0), 5);
    char buffer[5];
    EXPECT_EQ(ask(path_, buffer, 5), 5);
    EXPECT_STREQ(buffer, "<T/>");
    EXPECT_EQ(generated_, 1) << "the file is a cache";
}

TEST_F(PageTableFile, GeneratingPathFillsALargeEnoughBuffer) {
    char buffer[8] = "#######";
    EXPECT_EQ(ask(path_, buffer, 8), 5);
    EXPECT_STREQ(buffer, "<T/>");
}

TEST_F(PageTableFile, ASmallBufferGetsNoByteOnEitherPath) {
    char buffer[4] = {'#', '#', '#', '#'};
    // A 4-byte buffer is one short of the 5 needed, so the answer is 0 and the # bytes stay. The
    // generating path still writes the file.
    EXPECT_EQ(ask(path_, buffer, 4), 0) << "generating";
    EXPECT_TRUE(exists(path_));
    EXPECT_EQ(ask(path_, buffer, 4), 0) << "cached";
    EXPECT_EQ(std::string(buffer, 4), "####");

    // A cache file that grew since the caller asked for its size.
    writeTextFile(path_, std::string(4000, 'x') + '\0');
    EXPECT_EQ(ask(path_, nullptr, 0), 4001);
    std::vector<char> small(4000, '#');
    EXPECT_EQ(ask(path_, small.data(), 4000), 0);
    EXPECT_EQ(std::string(small.begin(), small.end()), std::string(4000, '#'));
}

TEST_F(PageTableFile, ACachedTextIsAlwaysTerminated) {
    // The answer is the file's byte count, and the last copied byte becomes a terminator, so an
    // unterminated abc in 3 bytes reads as ab.
    writeTextFile(path_, "abc");
    char buffer[3];
    EXPECT_EQ(ask(path_, buffer, 3), 3);
    EXPECT_STREQ(buffer, "ab");
}

TEST_F(PageTableFile, NoBundlePathMeansNoFile) {
    char buffer[5];
    EXPECT_EQ(ask("", nullptr, 0), 5);
    EXPECT_EQ(ask("", buffer, 5), 5);
    EXPECT_STREQ(buffer, "<T/>");
    // Without a path nothing is cached, so each ask generates again.
    EXPECT_EQ(generated_, 2);
}

TEST_F(PageTableFile, FailuresAnswerZero) {
    EXPECT_EQ(ask(root_ + "/Missing.component/Contents/Resources/Missing.xml", nullptr, 0), 0)
        << "no resources folder";
    EXPECT_EQ(ask(path_, nullptr, 0, false), 0) << "generation failed";
    EXPECT_FALSE(exists(path_));
    // An empty cache file gives 0 rather than an empty text.
    writeTextFile(path_, "");
    EXPECT_EQ(ask(path_, nullptr, 0), 0) << "an empty cache file";
    // A resources "folder" that cannot hold files (a plain file stands there): nothing is written.
    const std::string odd = root_ + "/Odd.component";
    ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((odd + "/Contents").c_str(), 0755), 0);
    writeTextFile(odd + "/Contents/Resources", "");
    EXPECT_EQ(ask(TQPageTableCachePath(odd, "Odd"), nullptr, 0), 0) << "unwritable resources folder";
}
