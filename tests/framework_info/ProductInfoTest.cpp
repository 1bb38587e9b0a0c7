/*
 * Tests the product-name helpers: the slug that lowercases a name and replaces other characters
 * with underscores, vendor links that append that slug to a base address, percent escaping of
 * paths, and the lookup of an installed manual. The manual tests build the folder layout inside a
 * temporary folder. Whenever the lookup answers false, they expect the caller's buffer to be left
 * untouched.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "common/TemporaryFolder.h"
#include "framework/info/TQProductInfo.h"

TEST(ProductInfo, Slug) {
    struct Case {
        const char* name;
        const char* slug;
    };
    // Spaces, dots and slashes become underscores while hyphens and digits stay. Each byte of the
    // two-byte sequence becomes its own underscore, and an empty or null name gives an empty slug.
    const Case cases[] = {
        {"Velmoran Mastering Compressor", "velmoran_mastering_compressor"},
        {"Q-2 Pro", "q-2_pro"},
        {"A.B/C\\D", "a_b_c_d"},
        {"\xc3\x9c"
         "ber",
         "__ber"},
        {"", ""},
        {nullptr, ""},
    };
    char buffer[256];
    for (const Case& c : cases) {
        TQProductSlug(c.name, buffer, 255);
        EXPECT_STREQ(buffer, c.slug) << (c.name ? c.name : "(null)");
    }
    const std::string longName(300, 'X');
    TQProductSlug(longName.c_str(), buffer, 255);
    // A 300-character name yields only 127 characters although 255 are allowed, so the slug has
    // its own cap.
    EXPECT_EQ(std::string(buffer), std::string(127, 'x'));
    // A limit of 4 keeps four characters; the terminator is not counted.
    TQProductSlug("Velmoran", buffer, 4);
    EXPECT_STREQ(buffer, "velm");
}

TEST(ProductInfo, VendorLinksEndWithTheSlug) {
    char buffer[128];
    ASSERT_TRUE(TQVendorLink(kTQDownloadsBaseURL, "Velmoran Mastering Compressor", buffer, 127));
    EXPECT_EQ(std::string(buffer), std::string(kTQDownloadsBaseURL) + "velmoran_mastering_compressor");
    ASSERT_TRUE(TQVendorLink(kTQProductListBaseURL, "Velmoran Mastering Compressor", buffer, 127));
    EXPECT_EQ(std::string(buffer), std::string(kTQProductListBaseURL) + "velmoran_mastering_compressor");
    EXPECT_EQ(std::string(kTQDownloadsBaseURL).rfind("https://", 0), 0u);

    ASSERT_TRUE(TQVendorLink("https://x/", "Q-2 Pro", buffer, 12));
    EXPECT_STREQ(buffer, "https://x/q-");
}

TEST(ProductInfo, PercentEscaping) {
    // A space, each non-ASCII byte, #, ?, the quote and the angle brackets get uppercase hex
    // escapes, while % and the slashes pass unchanged.
    EXPECT_EQ(TQPercentEscapePath("/a b/c%d/\xc3\xa9#?\"<>"), "/a%20b/c%d/%C3%A9%23%3F%22%3C%3E");
    // Unreserved characters, sub-delimiters, colon and @ all pass unchanged.
    EXPECT_EQ(TQPercentEscapePath("/Keep-._~!$&'()*+,;=:@"), "/Keep-._~!$&'()*+,;=:@");
}

namespace {

class ManualPath : public ::testing::Test {
protected:
    // Creates an empty manual file two folders below the root. An ASSERT failure here ends only
    // this helper, not the calling test.
    void installManual() {
        const std::string folder = root_ + "/Corvane/Velmoran Mastering Compressor";
        ASSERT_EQ(mkdir((root_ + "/Corvane").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        FILE* file = std::fopen((folder + "/Velmoran Mastering Compressor Manual.pdf").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }

    TemporaryFolder folder_{"vmc-manual"};
    // root_ is declared after folder_, so it is initialised after it and can read the folder's
    // path.
    const std::string root_ = folder_.path();
};

} // namespace

TEST_F(ManualPath, AMissingManualAnswersFalseAndLeavesTheBuffer) {
    char buffer[64] = "untouched";
    EXPECT_FALSE(TQManualPathInFolder(root_.c_str(), "Corvane", "Velmoran Mastering Compressor", buffer, 63));
    EXPECT_STREQ(buffer, "untouched");
}

TEST_F(ManualPath, AnInstalledManualGivesAnEscapedFileAddress) {
    installManual();
    char buffer[1024];
    ASSERT_TRUE(
        TQManualPathInFolder(root_.c_str(), "Corvane", "Velmoran Mastering Compressor", buffer, 1023));
    EXPECT_EQ(std::string(buffer), "file://" + root_ +
                                       "/Corvane/Velmoran%20Mastering%20Compressor/"
                                       "Velmoran%20Mastering%20Compressor%20Manual.pdf");

    // A cut address would name another file: refused whole.
    char small[40] = "untouched";
    EXPECT_FALSE(TQManualPathInFolder(root_.c_str(), "Corvane", "Velmoran Mastering Compressor", small, 39));
    EXPECT_STREQ(small, "untouched");
}
