/*
 * Bundles as a folder URL plus the dictionary read from Contents/Info.plist. createBundle is the
 * common path for CFBundleCreate and the main bundle: it builds the URL, reads the dictionary,
 * falling back to an empty one so info is not NULL, and owns both. The main bundle is computed
 * once from /proc/self/exe and marked constant, so retains and releases leave it alive. Get calls
 * return the bundle's own references; Copy calls retain or create.
 */
#include "sdk/corefoundation/CFBundle.h"
#include "sdk/corefoundation/CFPropertyList.h"
#include "sdk/corefoundation/internal/CFContainers.h"
#include "sdk/corefoundation/internal/CFFileIO.h"
#include "sdk/corefoundation/internal/CFStringInternal.h"
#include "sdk/corefoundation/internal/CFURLInternal.h"

#include <climits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Info.plist files are a few kilobytes; anything this large is not one.
constexpr size_t kMaxInfoPlistBytes = 16u << 20;

// False when stat fails, so a missing path counts as not a folder.
bool isDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The dictionary of Contents/Info.plist; empty when missing or unreadable.
CFDictionaryRef readInfoDictionary(const std::string& bundlePath) {
    std::vector<uint8_t> bytes;
    CFDictionaryRef result = nullptr;
    // Any result other than Ok, including a file over the size cap, skips parsing and leads to the
    // empty dictionary.
    if (cfReadFile(bundlePath + "/Contents/Info.plist", bytes, kMaxInfoPlistBytes) == CFReadResult::Ok) {
        CFDataRef data = CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
        CFPropertyListRef plist =
            CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr);
        CFRelease(data);
        // A failed parse or a root that is not a dictionary is released and replaced by the empty
        // dictionary below.
        if (cfIsType(plist, kCFTypeIDDictionary))
            result = static_cast<CFDictionaryRef>(plist);
        else
            CFRelease(plist);
    }
    // Only this fallback can leave result NULL, when the empty dictionary cannot be allocated.
    if (result == nullptr)
        result = CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                    &kCFTypeDictionaryValueCallBacks);
    return result;
}

} // namespace

struct __CFBundle : CFObject {
    __CFBundle(CFURLRef u, CFDictionaryRef i, bool isConstant)
        : CFObject(kCFTypeIDBundle, isConstant), url(u), info(i) {}
    CFURLRef url;         // owned
    CFDictionaryRef info; // owned, never NULL
};

void cfBundleDestroy(CFObject* object) {
    auto* bundle = static_cast<__CFBundle*>(object);
    CFRelease(bundle->url);
    CFRelease(bundle->info);
    delete bundle;
}

static CFBundleRef createBundle(const std::string& path, bool isConstant) {
    CFURLRef url = cfURLCreateWithPath(path, true);
    if (url == nullptr) return nullptr;
    CFDictionaryRef info = readInfoDictionary(url->path);
    // The bundle takes over the references to url and info; when it cannot be made, both are
    // released here instead, and CFRelease of a NULL info does nothing.
    auto* bundle = info ? new (std::nothrow) __CFBundle(url, info, isConstant) : nullptr;
    if (bundle == nullptr) {
        CFRelease(url);
        CFRelease(info);
    }
    return bundle;
}

extern "C" {

CF_CONSTANT_STRING(kCFBundleIdentifierKey, "CFBundleIdentifier");
CF_CONSTANT_STRING(kCFBundleNameKey, "CFBundleName");
CF_CONSTANT_STRING(kCFBundleVersionKey, "CFBundleVersion");
CF_CONSTANT_STRING(kCFBundleExecutableKey, "CFBundleExecutable");

CFTypeID CFBundleGetTypeID(void) {
    return kCFTypeIDBundle;
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
    // A URL of another type or a path that is not a folder gives NULL before anything is
    // allocated; exceptions from string building also become NULL.
    if (!cfIsType(bundleURL, kCFTypeIDURL) || !isDirectory(bundleURL->path)) return nullptr;
    try {
        return createBundle(bundleURL->path, false);
    } catch (const std::exception&) {
        return nullptr;
    }
}

CFBundleRef CFBundleGetMainBundle(void) {
    // The lambda runs once, so a failure is kept as a NULL main bundle for the rest of the
    // process.
    static CFBundleRef mainBundle = []() -> CFBundleRef {
        try {
            char buffer[PATH_MAX];
            // readlink writes no terminator, so the returned length bounds the string; a failed or
            // empty read falls back to "/".
            ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
            std::string executable =
                length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string("/");
            // Example: /Apps/Synth.app/Contents/MacOS/Synth gives /Apps/Synth.app, while
            // /usr/bin/host gives /usr/bin. contents > 0 rejects a match at the very start, and an
            // executable at the root gives an empty path, which becomes "/".
            size_t contents = executable.rfind("/Contents/MacOS/");
            std::string path;
            if (contents != std::string::npos && contents > 0)
                path = executable.substr(0, contents);
            else
                path = executable.substr(0, executable.rfind('/'));
            return createBundle(path.empty() ? std::string("/") : path, true);
        } catch (const std::exception&) {
            return nullptr;
        }
    }();
    return mainBundle;
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) {
    return bundle ? bundle->info : nullptr;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
    return bundle ? CFDictionaryGetValue(bundle->info, key) : nullptr;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleIdentifierKey);
    // A value of any other type gives NULL.
    return cfIsType(value, kCFTypeIDString) ? static_cast<CFStringRef>(value) : nullptr;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
    // Retained, so the caller owns the answer.
    return bundle ? static_cast<CFURLRef>(CFRetain(bundle->url)) : nullptr;
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) {
    if (bundle == nullptr) return nullptr;
    try {
        const std::string& root = bundle->url->path;
        // A bundle at "/" uses an empty base so the paths below begin with a single slash, as in
        // "/Contents/Resources".
        std::string base = root == "/" ? std::string() : root;
        if (isDirectory(base + "/Contents")) return cfURLCreateWithPath(base + "/Contents/Resources", true);
        // Flat bundle: the folder itself, retained for the caller.
        return static_cast<CFURLRef>(CFRetain(bundle->url));
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // extern "C"
