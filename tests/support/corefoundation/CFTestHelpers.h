#pragma once

#include <functional>
#include <string>

#include "sdk/corefoundation/CoreFoundation.h"

// Owns one reference and releases it at the end of the scope.
template <typename T> class CFHolder {
public:
    explicit CFHolder(T ref = nullptr) : ref_(ref) {}
    ~CFHolder() {
        if (ref_ != nullptr) CFRelease(ref_);
    }
    CFHolder(const CFHolder&) = delete;
    CFHolder& operator=(const CFHolder&) = delete;
    T get() const { return ref_; }
    operator T() const { return ref_; }

private:
    T ref_;
};

// A new string (the caller releases it).
CFStringRef makeString(const char* text);
// The text of a string; "<null>" for null, "<not a string>" for another type.
std::string toStdString(CFTypeRef value);

// Runs this thread's run loop until `done` answers true; false when it still did not after `seconds`.
// Tests wait for what they need this way: a busy machine only makes them slower.
bool runLoopUntil(const std::function<bool()>& done, double seconds = 120.0);
