/*
 * Supplies monotonic milliseconds from CLOCK_MONOTONIC unless a test has installed a replacement
 * through setMillisecondClockForTesting; the pointer is atomic, so it can be swapped while other
 * threads read the clock.
 */
#include "framework/platform/TQPlatform.h"

#include <atomic>
#include <time.h>

namespace {
std::atomic<TQClockFunction> testClock{nullptr};
}

uint32_t millisecondClock() {
    if (TQClockFunction clock = testClock.load(std::memory_order_acquire)) return clock();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Unsigned arithmetic: the count wraps at 32 bits.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

void setMillisecondClockForTesting(TQClockFunction clock) {
    testClock.store(clock, std::memory_order_release);
}
