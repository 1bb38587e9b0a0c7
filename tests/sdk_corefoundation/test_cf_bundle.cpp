/*
 * Checks CFBundle on component folders written to a temporary folder: the info dictionary, the
 * resources and bundle URLs, the empty dictionary of a damaged plist, and the refusal of a missing
 * folder. It also checks the main bundle. Two CFURL tests cover conversion to and from file-system
 * paths and writing data to a file.
 */
#include "common/TemporaryFolder.h"
#include "corefoundation/CFTestHelpers.h"

#include <gtest/gtest.h>

namespace {

// The directory flag marks the URL as a folder.
CFURLRef urlOf(const std::filesystem::path& path, bool directory) {
    std::string text = path.string();
    return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                                   static_cast<CFIndex>(text.size()), directory);
}

std::string pathOf(CFURLRef url) {
    UInt8 buffer[4096];
    if (!CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer)) return "<none>";
    return reinterpret_cast<const char*>(buffer);
}

} // namespace

TEST(CFBundle, ReadsTheInfoDictionaryOfAComponentFolder) {
    TemporaryFolder root;
    auto bundle = root / "Example.component";
    writeTextFile(bundle / "Contents" / "Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.corvane.plugins.Example</string>
<key>CFBundleVersion</key><string>1.5.1</string>
</dict></plist>)");
    std::filesystem::create_directories(bundle / "Contents" / "Resources");

    // The URL is given with a trailing slash, but the bundle URL read back below has none.
    CFHolder<CFURLRef> url(urlOf(bundle.string() + "/", true));
    CFHolder<CFBundleRef> b(CFBundleCreate(nullptr, url.get()));
    ASSERT_TRUE(b);
    EXPECT_EQ(toStdString(CFBundleGetIdentifier(b.get())), "com.corvane.plugins.Example");
    EXPECT_EQ(toStdString(CFBundleGetValueForInfoDictionaryKey(b.get(), kCFBundleVersionKey)), "1.5.1");
    // The dictionary holds exactly the two keys written, with nothing added.
    EXPECT_EQ(CFDictionaryGetCount(CFBundleGetInfoDictionary(b.get())), 2);
    CFHolder<CFURLRef> resources(CFBundleCopyResourcesDirectoryURL(b.get()));
    EXPECT_EQ(pathOf(resources.get()), (bundle / "Contents" / "Resources").string());
    CFHolder<CFURLRef> self(CFBundleCopyBundleURL(b.get()));
    EXPECT_EQ(pathOf(self.get()), bundle.string());
}

TEST(CFBundle, DamagedOrMissingInfoGivesAnEmptyDictionary) {
    TemporaryFolder root;
    auto bundle = root / "Broken.component";
    // The plist stops mid-dictionary. The bundle is still created, with no identifier and an empty
    // dictionary.
    writeTextFile(bundle / "Contents" / "Info.plist", "<plist><dict><key>CFBundleIdentifier</key>");
    CFHolder<CFURLRef> url(urlOf(bundle, true));
    CFHolder<CFBundleRef> b(CFBundleCreate(nullptr, url.get()));
    ASSERT_TRUE(b);
    EXPECT_EQ(CFBundleGetIdentifier(b.get()), nullptr);
    EXPECT_EQ(CFDictionaryGetCount(CFBundleGetInfoDictionary(b.get())), 0);

    CFHolder<CFURLRef> missing(urlOf(root / "Missing.component", true));
    // A missing folder gives no bundle at all, so there is nothing to release.
    EXPECT_EQ(CFBundleCreate(nullptr, missing.get()), nullptr);
}

TEST(CFBundle, MainBundleIsTheRunningProgram) {
    CFBundleRef main = CFBundleGetMainBundle();
    ASSERT_NE(main, nullptr);
    // The main bundle is one shared object, the same on every call and not owned by the caller, so
    // it is never released here.
    EXPECT_EQ(main, CFBundleGetMainBundle());
    EXPECT_NE(CFBundleGetInfoDictionary(main), nullptr);
    CFHolder<CFURLRef> url(CFBundleCopyBundleURL(main));
    EXPECT_TRUE(std::filesystem::is_directory(pathOf(url.get())));
}

TEST(CFURL, FileSystemRepresentationFitsOrFails) {
    CFHolder<CFURLRef> url(urlOf("/tmp/some/folder/", true));
    // The trailing slash is dropped from the representation.
    EXPECT_EQ(pathOf(url.get()), "/tmp/some/folder");
    UInt8 small[8];
    // The path needs 17 bytes with its terminator, so 8 bytes fail and the buffer is left holding
    // an empty string.
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(url.get(), true, small, sizeof small));
    EXPECT_EQ(small[0], 0);
    const UInt8 withNul[] = {'/', 'a', 0, 'b'};
    // An embedded NUL within the given length is refused.
    EXPECT_EQ(CFURLCreateFromFileSystemRepresentation(nullptr, withNul, 4, false), nullptr);
}

TEST(CFURL, WritesDataToAFile) {
    TemporaryFolder root;
    auto target = root / "Preset.aupreset";
    CFHolder<CFURLRef> url(urlOf(target, false));
    const UInt8 bytes[] = {'h', 'i'};
    CFHolder<CFDataRef> data(CFDataCreate(nullptr, bytes, 2));
    // Starts nonzero so the check shows the call set it to 0 on success.
    SInt32 code = 1;
    ASSERT_TRUE(CFURLWriteDataAndPropertiesToResource(url.get(), data.get(), nullptr, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readTextFile(target), "hi");
    // The parent folders do not exist and are not created, so the write fails with a nonzero code.
    CFHolder<CFURLRef> nowhere(urlOf(root / "no" / "such" / "folder" / "x", false));
    EXPECT_FALSE(CFURLWriteDataAndPropertiesToResource(nowhere.get(), data.get(), nullptr, &code));
    EXPECT_NE(code, 0);
}
