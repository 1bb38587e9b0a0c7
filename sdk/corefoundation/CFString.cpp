/*
 * Builds string objects from UTF-8 bytes, which are validated and counted in UTF-16 units once at
 * creation and then kept as an owned, terminated copy. Equality and hashing compare the byte
 * content through cfStringView. The public calls accept ASCII, UTF-8 and Mac Roman but check and
 * store everything as UTF-8. Interned strings live in a locked table keyed by content and are
 * created once per distinct text.
 */
#include "sdk/corefoundation/internal/CFStringInternal.h"

#include <climits>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <unordered_map>

// Validates and counts in one pass. For C3 A9 the lead gives extra 1 and code 0x03, then (0x03 <<
// 6) | 0x29 = 0xE9, one unit; F0 9F 98 80 gives 0x1F600, which is at least 0x10000 and so counts
// two units.
CFIndex cfUtf8ToUtf16Length(const char* bytes, size_t length) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    CFIndex units = 0;
    size_t i = 0;
    while (i < length) {
        unsigned char c = p[i];
        size_t extra;
        uint32_t code;
        if (c < 0x80) {
            ++i;
            ++units;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return -1;
        }
        // The sequence needs `extra` bytes after position i; with length 2, i 1 and extra 1 the
        // check 1 <= 1 reports a truncated sequence.
        if (length - i <= extra) return -1;
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char t = p[i + k];
            if ((t & 0xC0) != 0x80) return -1;
            code = (code << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond Unicode.
        if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF))
            return -1;
        units += code >= 0x10000 ? 2 : 1;
        i += extra + 1;
    }
    return units;
}

CFStringRef cfStringCreateUtf8(const char* bytes, size_t length) {
    if (bytes == nullptr && length > 0) return nullptr;
    // Embedded NUL bytes are refused because the stored text is read back as a terminated C
    // string. With a null pointer and zero length the empty literal stands in so memchr gets a
    // valid address.
    if (std::memchr(bytes ? bytes : "", 0, length) != nullptr) return nullptr;
    CFIndex units = cfUtf8ToUtf16Length(bytes, length);
    if (units < 0) return nullptr;
    // Allocation uses nothrow so running out of memory answers null instead of throwing out
    // through the C interface.
    char* copy = new (std::nothrow) char[length + 1];
    if (copy == nullptr) return nullptr;
    if (length > 0) std::memcpy(copy, bytes, length);
    copy[length] = '\0';
    auto* s = new (std::nothrow) __CFString(copy, static_cast<CFIndex>(length), units, false);
    // If the object cannot be made, the copy is freed and null is returned.
    if (s == nullptr) delete[] copy;
    return s;
}

void cfStringDestroy(CFObject* object) {
    auto* s = static_cast<__CFString*>(object);
    // Only owned text reaches here; constant strings return early in CFRelease.
    delete[] s->bytes;
    delete s;
}

bool cfStringEqual(CFTypeRef a, CFTypeRef b) {
    return cfStringView(static_cast<CFStringRef>(a)) == cfStringView(static_cast<CFStringRef>(b));
}

CFHashCode cfStringHash(CFTypeRef cf) {
    return std::hash<std::string_view>{}(cfStringView(static_cast<CFStringRef>(cf)));
}

static bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

static bool isKnownEncoding(CFStringEncoding encoding) {
    return encoding == kCFStringEncodingUTF8 || encoding == kCFStringEncodingASCII ||
           encoding == kCFStringEncodingMacRoman;
}

extern "C" {

CFTypeID CFStringGetTypeID(void) {
    return kCFTypeIDString;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding) {
    if (cStr == nullptr || !isKnownEncoding(encoding)) return nullptr;
    size_t length = std::strlen(cStr);
    // Mac Roman input goes through the UTF-8 check as well, so Mac Roman bytes that are not valid
    // UTF-8 give null.
    if (encoding == kCFStringEncodingASCII && !isAscii(std::string_view(cStr, length))) return nullptr;
    return cfStringCreateUtf8(cStr, length);
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
    if (buffer == nullptr || bufferSize <= 0) return false;
    buffer[0] = '\0';
    if (theString == nullptr || !isKnownEncoding(encoding)) return false;
    std::string_view text = cfStringView(theString);
    if (encoding == kCFStringEncodingASCII && !isAscii(text)) return false;
    // The text needs one more byte for its terminator: five bytes fail with bufferSize 5 and fit
    // with 6.
    if (text.size() >= static_cast<size_t>(bufferSize)) return false;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

CFIndex CFStringGetLength(CFStringRef theString) {
    return theString ? theString->utf16Length : 0;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
    // A negative length or an unknown encoding answers kCFNotFound.
    if (length < 0 || !isKnownEncoding(encoding)) return kCFNotFound;
    if (encoding == kCFStringEncodingASCII) return length;
    // One UTF-16 unit needs at most three UTF-8 bytes (a surrogate pair needs four for two).
    if (length > LONG_MAX / 3) return kCFNotFound;
    return length * 3;
}

CFStringRef __CFStringMakeConstantString(const char* cStr) {
    if (cStr == nullptr) cStr = "";
    // Interned by content and never freed; the text is copied because the literal may live in
    // a library that is unloaded later.
    static std::mutex& mutex = *new std::mutex;
    static auto& table = *new std::unordered_map<std::string_view, __CFString*>;
    std::string_view text(cStr);
    std::lock_guard<std::mutex> lock(mutex);
    // Lookup and insertion happen under one lock, so two threads interning the same text get the
    // same object.
    auto found = table.find(text);
    if (found != table.end()) return found->second;
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, cStr, text.size() + 1);
    // Text that is not valid UTF-8 still gets a string here; its byte count is used as its length.
    CFIndex units = cfUtf8ToUtf16Length(copy, text.size());
    auto* s = new __CFString(copy, static_cast<CFIndex>(text.size()),
                             units >= 0 ? units : static_cast<CFIndex>(text.size()), true);
    // The key views the owned copy, not the caller's text, so it stays valid after the caller's
    // text is gone.
    table.emplace(std::string_view(copy, text.size()), s);
    return s;
}

} // extern "C"
