#pragma once

#include "sdk/corefoundation/CFString.h"
#include "sdk/corefoundation/internal/CFObject.h"

#include <string>
#include <string_view>

struct __CFString : CFObject {
    constexpr __CFString(const char* text, CFIndex byteCount, CFIndex utf16Count, bool isConstant)
        : CFObject(kCFTypeIDString, isConstant), bytes(text), length(byteCount), utf16Length(utf16Count) {}
    const char* bytes; // UTF-8, terminated; owned unless constant
    CFIndex length;    // bytes without the terminator
    CFIndex utf16Length;
};

// A process-lifetime string over static ASCII text (for the kCF... constants).
#define CF_CONSTANT_STRING(name, text)                                                                       \
    static constinit __CFString name##Storage(text, sizeof(text) - 1, sizeof(text) - 1, true);               \
    const CFStringRef name = &name##Storage

// UTF-16 length of valid UTF-8, or -1 when the bytes are not valid UTF-8.
CFIndex cfUtf8ToUtf16Length(const char* bytes, size_t length);
// NULL when the bytes are not valid UTF-8 or memory runs out.
CFStringRef cfStringCreateUtf8(const char* bytes, size_t length);
inline std::string_view cfStringView(CFStringRef s) {
    return s ? std::string_view(s->bytes, static_cast<size_t>(s->length)) : std::string_view();
}
