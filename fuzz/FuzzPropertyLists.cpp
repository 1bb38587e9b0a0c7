// Property lists from files: .aupreset files and preference files. Any bytes are read or refused;
// what reads writes again in both formats and reads back to the same bytes; a preference file of
// these bytes answers the product's preference reads without fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/platform/TQPlatform.h"
#include "sdk/corefoundation/CoreFoundation.h"

namespace {

const char* const kDomain = "com.velmoran.fuzz";

std::string preferenceFile() {
    static const std::string path = [] {
        char folder[] = "/tmp/vmc-fuzz-preferences-XXXXXX";
        if (mkdtemp(folder) == nullptr) std::abort();
        setenv("XDG_CONFIG_HOME", folder, 1);
        return std::string(folder) + "/" + kDomain + ".plist";
    }();
    return path;
}

bool sameBytes(CFDataRef a, CFDataRef b) {
    return CFDataGetLength(a) == CFDataGetLength(b) &&
           std::memcmp(CFDataGetBytePtr(a), CFDataGetBytePtr(b), static_cast<size_t>(CFDataGetLength(a))) ==
               0;
}

// Written, read back and written again, a list gives the same bytes (the stand-in compares
// containers by identity, so the bytes are the measure).
void roundTrip(CFPropertyListRef list) {
    for (CFPropertyListFormat format : {kCFPropertyListXMLFormat_v1_0, kCFPropertyListBinaryFormat_v1_0}) {
        CFDataRef written = CFPropertyListCreateData(nullptr, list, format, 0, nullptr);
        if (written == nullptr) continue; // not every readable list is writable (e.g. too deep)
        CFPropertyListRef again = CFPropertyListCreateWithData(nullptr, written, 0, nullptr, nullptr);
        if (again == nullptr) std::abort();
        CFDataRef rewritten = CFPropertyListCreateData(nullptr, again, format, 0, nullptr);
        if (rewritten == nullptr || !sameBytes(written, rewritten)) std::abort();
        CFRelease(rewritten);
        CFRelease(again);
        CFRelease(written);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    CFDataRef bytes = CFDataCreate(nullptr, data, static_cast<CFIndex>(size));
    CFPropertyListRef list = CFPropertyListCreateWithData(nullptr, bytes, 0, nullptr, nullptr);
    CFRelease(bytes);
    if (list != nullptr) {
        roundTrip(list);
        CFRelease(list);
    }

    const std::string path = preferenceFile();
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    CFStringRef domain = CFStringCreateWithCString(nullptr, kDomain, kCFStringEncodingUTF8);
    CFPreferencesSynchronize(domain, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    CFRelease(domain);
    const float level = readFloatPreference("VUReferenceLevel", kDomain, false, 0.5f);
    const int32_t number = readIntPreference("Scale", 7, kDomain, false);
    (void)level;
    (void)number;
    return 0;
}
