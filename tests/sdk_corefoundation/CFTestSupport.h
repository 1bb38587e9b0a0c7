/*
 * Scope-bound helpers for CoreFoundation tests: a holder that releases a CF reference, and a
 * temporary folder deleted on exit. It also offers whole-file text reading and writing and
 * conversion between C strings and CFString.
 */
#pragma once

#include "sdk/corefoundation/CoreFoundation.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Releases a CF object at the end of the scope.
template <typename T> struct CFHolder {
    T ref;
    // Takes over a reference the caller owns. Null is allowed, and then nothing is released.
    explicit CFHolder(T r = nullptr) : ref(r) {}
    ~CFHolder() {
        if (ref) CFRelease(ref);
    }
    // Copying is disabled, so each reference is released once.
    CFHolder(const CFHolder&) = delete;
    CFHolder& operator=(const CFHolder&) = delete;
    T get() const { return ref; }
    explicit operator bool() const { return ref != nullptr; }
};

// A fresh folder under the system's temporary folder, removed at the end of the scope.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable NUL-terminated
        // buffer rather than the string's own storage.
        std::string pattern = (std::filesystem::temp_directory_path() / "vmc-cf-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        path = mkdtemp(buffer.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing.
        std::filesystem::remove_all(path, ignored);
    }
};

inline void writeTextFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode writes the text byte for byte.
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readTextFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline CFStringRef makeString(const char* text) {
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

inline std::string toStdString(CFTypeRef value) {
    // Null or non-string values give a marker text, so failed expectations still print something
    // readable.
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return "<not a string>";
    auto s = static_cast<CFStringRef>(value);
    // Room for the longest UTF-8 form of the string plus the terminator.
    std::vector<char> buffer(
        static_cast<size_t>(CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8)) +
        1);
    CFStringGetCString(s, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8);
    return buffer.data();
}
