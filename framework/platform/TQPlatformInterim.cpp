// Interim implementations until the full platform layer lands.
#include <cstdarg>
#include <ctime>

#include "framework/platform/TQPlatform.h"

namespace {
TQClockFunction testClock = nullptr;
}

uint32_t millisecondClock() {
    if (testClock) return testClock();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

void setMillisecondClockForTesting(TQClockFunction clock) {
    testClock = clock;
}

int formatText(char* buffer, int32_t size, const char* format, ...) {
    // A null buffer or a non-positive size writes nothing and answers 0, not the would-be length.
    if (buffer == nullptr || size <= 0) return 0;
    va_list args;
    va_start(args, format);
    const int result = vsnprintf(buffer, static_cast<size_t>(size), format, args);
    va_end(args);
    // Terminates the last slot explicitly: "abcdef" with size 4 leaves "abc" and answers 6.
    buffer[size - 1] = 0;
    return result;
}

// Answers false for every address and starts no opener.
bool openURL(const char*) {
    return false;
}
