/*
 * Converts between C strings and CoreFoundation strings, and waits on the current thread's run
 * loop until a condition holds or a deadline passes.
 */
#include "corefoundation/CFTestHelpers.h"

#include <chrono>
#include <thread>
#include <vector>

CFStringRef makeString(const char* text) {
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

std::string toStdString(CFTypeRef value) {
    if (value == nullptr) return "<null>";
    if (CFGetTypeID(value) != CFStringGetTypeID()) return "<not a string>";
    const auto string = static_cast<CFStringRef>(value);
    // The buffer holds the worst-case UTF-8 size of the string plus one byte for the terminating
    // zero.
    std::vector<char> buffer(static_cast<size_t>(CFStringGetMaximumSizeForEncoding(CFStringGetLength(string),
                                                                                   kCFStringEncodingUTF8)) +
                             1);
    // A failed conversion is reported as text, not as an empty string.
    if (!CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()),
                            kCFStringEncodingUTF8))
        return "<unconvertible>";
    return buffer.data();
}

bool runLoopUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // done is checked before the deadline, so a condition that already holds answers true even
    // with zero seconds.
    while (!done()) {
        // Each round runs the loop for at most 10 ms, so the deadline can be overshot by about
        // that much.
        if (std::chrono::steady_clock::now() > end) return false;
        // A loop with nothing in it returns at once: yield the core meanwhile.
        if (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false) == kCFRunLoopRunFinished)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
