/*
 * Creates a view factory in a fixed order. It converts the class name to text and checks that it
 * is a C identifier. It then finds the bundle's executable under Contents/MacOS through its Info
 * dictionary, loads that binary, and calls the function exported under the class name. Each failed
 * step answers null before the next one runs.
 */
#include "sdk/appkit/AKCocoaViewFactory.h"

#include <dlfcn.h>

#include <string>
#include <vector>

#include "sdk/corefoundation/CFBundle.h"

namespace {

bool toText(CFStringRef string, std::string& out) {
    if (string == nullptr || CFGetTypeID(string) != CFStringGetTypeID()) return false;
    const CFIndex room = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8);
    // A negative size means the maximum could not be computed; more than 4096 bytes is refused to
    // bound the buffer, and the extra byte holds the terminator.
    if (room < 0 || room > 4096) return false;
    std::vector<char> buffer(static_cast<size_t>(room) + 1, 0);
    if (!CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()),
                            kCFStringEncodingUTF8))
        return false;
    out = buffer.data();
    return true;
}

// A class name is an identifier; anything else is not looked up.
bool isIdentifier(const std::string& name) {
    // Like C identifiers, a name may not start with a digit, and only ASCII letters, digits and
    // underscore pass, so the text can serve directly as the symbol name.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// The executable must stay inside Contents/MacOS.
bool isPlainFileName(const std::string& name) {
    // Refusing '/', "." and ".." keeps the joined path from leaving Contents/MacOS.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string binaryPathOf(CFURLRef bundleLocation) {
    UInt8 folder[4096] = {};
    // The buffer starts zeroed and one byte less than its size is offered, so the path always
    // stays terminated.
    if (bundleLocation == nullptr ||
        !CFURLGetFileSystemRepresentation(bundleLocation, true, folder, sizeof folder - 1))
        return {};
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, bundleLocation);
    if (bundle == nullptr) return {};
    std::string executable;
    const CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleExecutableKey);
    const bool found = value != nullptr && CFGetTypeID(value) == CFStringGetTypeID() &&
                       toText(static_cast<CFStringRef>(value), executable) && isPlainFileName(executable);
    // Released on both outcomes; the executable name has already been copied into a std::string.
    CFRelease(bundle);
    if (!found) return {};
    return std::string(reinterpret_cast<const char*>(folder)) + "/Contents/MacOS/" + executable;
}

} // namespace

AUCocoaUIBase* AKCreateViewFactory(CFURLRef bundleLocation, CFStringRef className) {
    std::string name;
    if (!toText(className, name) || !isIdentifier(name)) return nullptr;
    const std::string binary = binaryPathOf(bundleLocation);
    if (binary.empty()) return nullptr;
    // Never closed: objects of the class may outlive any one caller.
    void* handle = ::dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    auto make = reinterpret_cast<AUCocoaUIFactoryFunction>(::dlsym(handle, name.c_str()));
    // A name the binary does not export answers null, but the handle stays open.
    return make != nullptr ? make() : nullptr;
}
