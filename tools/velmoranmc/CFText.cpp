/*
 * Converts between CoreFoundation strings and UTF-8 std::string.
 */
#include "tools/velmoranmc/CFText.h"

#include <vector>

namespace velmoranmc {

std::string toStdString(CFTypeRef value) {
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return {};
    const CFStringRef string = static_cast<CFStringRef>(value);
    const CFIndex room = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8);
    // A size above 1 MiB yields an empty string rather than a buffer that large.
    if (room < 0 || room > (1 << 20)) return {};
    std::vector<char> buffer(static_cast<size_t>(room) + 1, 0);
    if (!CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()),
                            kCFStringEncodingUTF8))
        return {};
    return buffer.data();
}

CFStringRef createCFString(const std::string& text) {
    // The result comes from a Create call, so the caller owns it and must CFRelease it.
    return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
}

} // namespace velmoranmc
