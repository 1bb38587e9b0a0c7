#include "adapters/audiounit/AUAdapterPresetFiles.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "adapters/audiounit/AUAdapter.h"
#include "framework/platform/TQPlatform.h"
#include "sdk/corefoundation/CoreFoundation.h"

namespace {

// Longest library folder path taken.
constexpr size_t kMaxLibraryPath = 1024;
constexpr size_t kMaxNameBytes = 63;
constexpr uint32_t kFolderMode = 0755;
// The user's data folder is private when it has to be made (as the XDG rules ask), and so is
// any missing folder above it.
constexpr uint32_t kDataFolderMode = 0700;

bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool writeXMLPropertyList(CFPropertyListRef list, const std::string& path) {
    CFDataRef xml =
        CFPropertyListCreateData(kCFAllocatorDefault, list, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    if (xml == nullptr) return false;
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault,
                                                           reinterpret_cast<const UInt8*>(path.c_str()),
                                                           static_cast<CFIndex>(path.size()), false);
    SInt32 error = 0;
    const bool written = url != nullptr && CFURLWriteDataAndPropertiesToResource(url, xml, nullptr, &error);
    CFRelease(url);
    CFRelease(xml);
    return written;
}

// Makes each missing folder of an absolute path, from the top down; folders already there are
// left as they are.
void makeMissingFolders(const std::string& path, uint32_t mode) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (!exists(prefix)) makeDirectory(prefix.c_str(), mode);
        if (slash == std::string::npos) return;
    }
}

} // namespace

std::string AUUserLibraryFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') return dataHome;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    return std::string(home) + "/.local/share";
}

std::string AUSafePresetName(const char* name) {
    std::string safe = name != nullptr ? name : "";
    if (safe.size() > kMaxNameBytes) {
        size_t end = kMaxNameBytes;
        // Back to the first byte of the character that does not fit whole.
        while (end > 0 && (static_cast<unsigned char>(safe[end]) & 0xC0) == 0x80)
            --end;
        safe.resize(end);
    }
    for (char& c : safe)
        if (c == '/') c = '-';
    for (size_t i = 0; i < safe.size() && safe[i] == '.'; ++i)
        safe[i] = '_';
    return safe;
}

std::string AUPresetFileName(const std::string& folder, int32_t index, int32_t count, const char* name) {
    if (index == count) return folder + "Default.aupreset";
    char number[16];
    formatText(number, sizeof number, count < 100 ? "%02d " : "%03d ", static_cast<int>(index) + 1);
    return folder + number + AUSafePresetName(name) + ".aupreset";
}

void AUAdapter::writeFactoryPresetFiles() {
    const std::vector<AUPreset>& presets = factoryPresets_.get();
    const auto count = static_cast<int32_t>(presets.size());
    if (count == 0) return;
    std::string folder = AUUserLibraryFolder();
    if (folder.empty() || folder.size() > kMaxLibraryPath) return;
    makeMissingFolders(folder, kDataFolderMode);

    // Level by level; a folder that is there already, or cannot be made, is passed over (the
    // writes below then fail quietly).
    for (const std::string& level :
         {std::string("Audio"), std::string("Presets"), AUSafePresetName(effect_->getVendorName()),
          AUSafePresetName(effect_->getProductName())}) {
        folder += "/" + level;
        makeDirectory(folder.c_str(), kFolderMode);
    }
    folder += "/";

    AudioComponentDescription description{};
    if (GetComponentDescription(description) != noErr) return;
    for (int32_t i = 0; i <= count; ++i) {
        CFStringRef name = i < count ? presets[static_cast<size_t>(i)].presetName : CFSTR("Default");
        char text[256];
        if (!CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8)) text[0] = '\0';
        const std::string path = AUPresetFileName(folder, i, count, text);
        if (exists(path)) continue;

        const int32_t size = i < count ? factoryPresetToScratch(i) : saveStateToScratch();
        if (size <= 0) return;
        CFMutableDictionaryRef dictionary = createClassInfo(description, scratch_.data(), size, name);
        if (dictionary == nullptr) return;
        const bool written = writeXMLPropertyList(dictionary, path);
        CFRelease(dictionary);
        if (!written) return;
    }
}
