#pragma once

#include <atomic>
#include <cstdint>

// The root object of the stand-in: reference counted as on the platform. A new object holds one
// reference for its maker; the last `release` destroys it (the destructor plays `dealloc`).
// There are no autorelease pools here: whatever the platform hands out autoreleased, the stand-in
// hands out with one reference that the receiver releases.
class NSObject {
public:
    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    NSObject* retain();
    void release();
    int32_t retainCount() const { return references_.load(); }

protected:
    virtual ~NSObject() = default;

private:
    std::atomic<int32_t> references_{1};
};
