/*
 * Builds component bundles on disk and checks how the component registry finds, orders and loads
 * them. writeBundle lays out a .component folder whose Info.plist holds one AudioComponents entry
 * and, normally, a symlink to the test binary. description and descriptionWith build the entries,
 * and find and nameOf query the registry by subtype under the shared manufacturer code. A global
 * object fills the user folder before any test runs, because the registry scans it on the first
 * search. The other tests scan their own folders with AudioComponentRegistryScanFolder and rely on
 * each folder being counted once.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestUnits.h"
#include "common/TestHome.h"

namespace fs = std::filesystem;

namespace {

// Opening of a property list up to the top dictionary; writeBundle appends the keys and closes
// every element itself.
const char* const kPlistHead = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
)";

// The defaults describe a bundle that registers and loads. Only subtype and name are left empty
// for the caller, and each malformed case changes exactly one field.
struct BundleDescription {
    std::string executable = "Test";
    std::string type = "aufx";
    std::string subtype;
    std::string manufacturer = "Rgty";
    std::string name;
    std::string factory = "TestBundleFactory";
    // When false no executable link is made, so the bundle registers but cannot be instantiated.
    bool linkBinary = true;
};

void writeBundle(const fs::path& folder, const std::string& bundleName,
                 const BundleDescription& description) {
    const fs::path contents = folder / (bundleName + ".component") / "Contents";
    fs::create_directories(contents / "MacOS");
    fs::create_directories(contents / "Resources");
    std::ofstream plist(contents / "Info.plist");
    plist << kPlistHead << "<key>CFBundleExecutable</key><string>" << description.executable << "</string>\n"
          << "<key>AudioComponents</key><array><dict>\n"
          << "<key>type</key><string>" << description.type << "</string>\n"
          << "<key>subtype</key><string>" << description.subtype << "</string>\n"
          << "<key>manufacturer</key><string>" << description.manufacturer << "</string>\n"
          << "<key>name</key><string>" << description.name << "</string>\n"
          << "<key>version</key><integer>513</integer>\n";
    // An empty factory drops the factoryFunction key altogether, which is what the NoFactory case
    // needs.
    if (!description.factory.empty())
        plist << "<key>factoryFunction</key><string>" << description.factory << "</string>\n";
    plist << "</dict></array></dict></plist>\n";
    // An executable name holding a slash gets no link, so a link is only ever made inside MacOS
    // and the escaping case is judged by its plist alone. create_symlink throws if the link
    // already exists, so each bundle name is written once per folder.
    if (description.linkBinary && description.executable.find('/') == std::string::npos)
        fs::create_symlink(TEST_BUNDLE_BINARY, contents / "MacOS" / description.executable);
}

BundleDescription description(const std::string& subtype, const std::string& name = "") {
    BundleDescription result;
    result.subtype = subtype;
    result.name = name;
    return result;
}

// The plain description of `subtype` with one thing changed: the malformed bundles.
template <typename Change> BundleDescription descriptionWith(const std::string& subtype, Change change) {
    BundleDescription result = description(subtype);
    change(result);
    return result;
}

// Packs the first four characters big-endian, the first in the top byte: "abcd" gives 0x61626364.
// The text needs at least four characters, and any after the fourth are ignored.
OSType code(const char* text) {
    return (OSType(uint8_t(text[0])) << 24) | (OSType(uint8_t(text[1])) << 16) |
           (OSType(uint8_t(text[2])) << 8) | OSType(uint8_t(text[3]));
}

AudioComponent find(const char* subtype, AudioComponent after = nullptr) {
    // Zero type, flags and mask match any value, so only subtype and manufacturer narrow the
    // search. Passing the previous result continues after it, and nullptr starts from the
    // beginning.
    const AudioComponentDescription description{0, code(subtype), code("Rgty"), 0, 0};
    return AudioComponentFindNext(after, &description);
}

std::string nameOf(AudioComponent component) {
    CFStringRef name = nullptr;
    // Gives an empty string on failure; the copied name is owned here and released once converted.
    if (AudioComponentCopyName(component, &name) != noErr) return {};
    char text[256] = {};
    CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8);
    CFRelease(name);
    return text;
}

// The user's folder is scanned on the first find: it is filled before any test runs, in the
// test home.
struct UserFolder {
    // This is a namespace-scope object, so the constructor runs before main and before the first
    // find triggers the scan.
    UserFolder() : root(testHome()) {
        const fs::path user = root / "data/Audio/Plug-Ins/Components";
        writeBundle(user, "UserOnly", description("usr1", "user only"));
        // The same subtype is written again into a named folder later, to check which copy a
        // search returns first.
        writeBundle(user, "Shadowed", description("shd1", "from the user folder"));
    }
    fs::path root;
};

const UserFolder userFolder;

} // namespace

TEST(Registry, UserFolderIsScannedOnFirstFind) {
    char folder[1024];
    // One byte of the buffer is held back, and the path must match the one the global object
    // filled.
    ASSERT_TRUE(AudioComponentRegistryGetUserFolder(folder, sizeof folder - 1));
    EXPECT_EQ(fs::path(folder), userFolder.root / "data/Audio/Plug-Ins/Components");
    AudioComponent component = find("usr1");
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(nameOf(component), "user only");
    UInt32 version = 0;
    EXPECT_EQ(AudioComponentGetVersion(component, &version), noErr);
    EXPECT_EQ(version, 513u);

    // Creating an instance loads the symlinked test binary and calls its factory, which gives a
    // pass-through effect with one input element.
    UnitHandle unit(component);
    ASSERT_EQ(unit.status, noErr);
    UInt32 count = 0;
    EXPECT_EQ(getProperty(unit.unit, kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 0, count),
              noErr);
    EXPECT_EQ(count, 1u);
}

TEST(Registry, NamedFoldersComeFirstAndAreScannedOnce) {
    const fs::path folder = userFolder.root / "named";
    writeBundle(folder, "Shadowed", description("shd1", "from the named folder"));
    writeBundle(folder, "Second", description("sec1", "second"));
    // The scan returns how many components it registered. A second scan of the same folder, or a
    // scan of a bundle inside it, registers nothing.
    EXPECT_EQ(AudioComponentRegistryScanFolder(folder.c_str()), 2u);
    EXPECT_EQ(AudioComponentRegistryScanFolder(folder.c_str()), 0u);
    EXPECT_EQ(AudioComponentRegistryScanFolder((folder / "Second.component").c_str()), 0u);

    // Named-folder components come before user-folder ones, so the search yields the named copy,
    // then the user copy, then nullptr.
    AudioComponent first = find("shd1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(nameOf(first), "from the named folder");
    AudioComponent second = find("shd1", first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(nameOf(second), "from the user folder");
    EXPECT_EQ(find("shd1", second), nullptr);
    const AudioComponentDescription shadowed{0, code("shd1"), 0, 0, 0};
    EXPECT_EQ(AudioComponentCount(&shadowed), 2u);
}

TEST(Registry, MalformedRegistrationsAreSkipped) {
    const fs::path folder = userFolder.root / "malformed";
    // Each bundle breaks one rule: a two-character type, a five-character subtype, no factory key,
    // or an executable path that leaves the bundle. Only Good is valid.
    writeBundle(folder, "ShortType", descriptionWith("bad1", [](BundleDescription& s) { s.type = "fx"; }));
    writeBundle(folder, "LongSubtype", description("bad22"));
    writeBundle(folder, "NoFactory",
                descriptionWith("bad3", [](BundleDescription& s) { s.factory.clear(); }));
    writeBundle(folder, "Escaping",
                descriptionWith("bad4", [](BundleDescription& s) { s.executable = "../../../bin/sh"; }));
    writeBundle(folder, "Good", description("gud1", "good"));
    // A truncated plist and a folder without the .component suffix must also be skipped without
    // failing the scan.
    fs::create_directories(folder / "Broken.component/Contents");
    std::ofstream(folder / "Broken.component/Contents/Info.plist") << "<plist><dict><key>AudioComponents";
    fs::create_directories(folder / "NotABundle");
    EXPECT_EQ(AudioComponentRegistryScanFolder(folder.c_str()), 1u);
    // bad22 is not searched, since code reads only four characters and would look up bad2.
    for (const char* subtype : {"bad1", "bad3", "bad4"})
        EXPECT_EQ(find(subtype), nullptr) << subtype;
    EXPECT_NE(find("gud1"), nullptr);
    EXPECT_EQ(AudioComponentRegistryScanFolder((userFolder.root / "does-not-exist").c_str()), 0u);
    EXPECT_EQ(AudioComponentRegistryScanFolder(nullptr), 0u);
}

TEST(Registry, MissingBinaryOrFactoryFailsTheInstanceNotTheSearch) {
    const fs::path folder = userFolder.root / "unloadable";
    writeBundle(folder, "NoBinary",
                descriptionWith("nob1", [](BundleDescription& s) { s.linkBinary = false; }));
    writeBundle(folder, "WrongFactory",
                descriptionWith("wfa1", [](BundleDescription& s) { s.factory = "NoSuchFactory"; }));
    // Both bundles register, because the binary and the factory symbol are only looked up when an
    // instance is made.
    EXPECT_EQ(AudioComponentRegistryScanFolder(folder.c_str()), 2u);
    AudioComponentInstance instance = nullptr;
    // A missing executable gives kAudio_FileNotFoundError and an unknown factory name gives
    // invalidComponentID. The out-parameter stays null in both cases.
    EXPECT_EQ(AudioComponentInstanceNew(find("nob1"), &instance), kAudio_FileNotFoundError);
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(AudioComponentInstanceNew(find("wfa1"), &instance), invalidComponentID);
    EXPECT_EQ(instance, nullptr);
}

TEST(Registry, UnknownComponentsAndInstancesAreRefused) {
    AudioComponentDescription description{};
    // Every entry point tried here refuses a null component or instance with kAudio_ParamError.
    EXPECT_EQ(AudioComponentGetDescription(nullptr, &description), kAudio_ParamError);
    AudioComponentInstance instance = nullptr;
    EXPECT_EQ(AudioComponentInstanceNew(nullptr, &instance), kAudio_ParamError);
    EXPECT_EQ(AudioUnitInitialize(nullptr), kAudio_ParamError);
    EXPECT_EQ(AudioComponentInstanceDispose(nullptr), kAudio_ParamError);

    AudioUnit unit = nullptr;
    ASSERT_EQ(AudioComponentInstanceNew(find("usr1"), &unit), noErr);
    ASSERT_EQ(AudioComponentInstanceDispose(unit), noErr);
    // A disposed handle is refused (its record is kept for exactly this).
    EXPECT_EQ(AudioUnitInitialize(unit), kAudio_ParamError);
    EXPECT_EQ(AudioComponentInstanceDispose(unit), kAudio_ParamError);
    EXPECT_EQ(AudioComponentInstanceGetComponent(unit), nullptr);
}
