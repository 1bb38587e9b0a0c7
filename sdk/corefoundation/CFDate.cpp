/*
 * Dates hold a CFAbsoluteTime; equality is an exact comparison of doubles and the hash is taken of
 * that double, so equal times hash equally.
 */
#include "sdk/corefoundation/internal/CFContainers.h"

#include <functional>
#include <new>
#include <time.h>

void cfDateDestroy(CFObject* object) {
    delete static_cast<__CFDate*>(object);
}

bool cfDateEqual(CFTypeRef a, CFTypeRef b) {
    return static_cast<CFDateRef>(a)->time == static_cast<CFDateRef>(b)->time;
}

CFHashCode cfDateHash(CFTypeRef cf) {
    return std::hash<double>{}(static_cast<CFDateRef>(cf)->time);
}

extern "C" {

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Unix seconds minus the 1970-to-2001 offset, plus the nanoseconds: at Unix time 978307200.5
    // this returns 0.5.
    return static_cast<double>(now.tv_sec) - kCFAbsoluteTimeIntervalSince1970 +
           static_cast<double>(now.tv_nsec) * 1e-9;
}

CFTypeID CFDateGetTypeID(void) {
    return kCFTypeIDDate;
}

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at) {
    return new (std::nothrow) __CFDate(at);
}

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate) {
    // NULL gives 0.0, the same as a date at the reference moment.
    return theDate ? theDate->time : 0.0;
}

} // extern "C"
