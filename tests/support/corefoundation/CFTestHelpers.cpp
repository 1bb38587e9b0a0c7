#include "corefoundation/CFTestHelpers.h"

#include <vector>

CFStringRef makeString(const char* text) {
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

std::string toStdString(CFTypeRef value) {
    if (value == nullptr) return "<null>";
    if (CFGetTypeID(value) != CFStringGetTypeID()) return "<not a string>";
    const auto string = static_cast<CFStringRef>(value);
    std::vector<char> buffer(static_cast<size_t>(CFStringGetMaximumSizeForEncoding(CFStringGetLength(string),
                                                                                   kCFStringEncodingUTF8)) +
                             1);
    if (!CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()),
                            kCFStringEncodingUTF8))
        return "<unconvertible>";
    return buffer.data();
}
