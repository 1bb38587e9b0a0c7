#pragma once

#include <cstdint>

#include "framework/platform/TQPlatform.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

// Flush-to-zero, and denormals-are-zero where the processor has it, for as long as the scope
// lives: tiny values in the filters' feedback paths would otherwise slow processing down by an
// order of magnitude. The control state is restored as it was. Without the SSE control
// register nothing is changed.
class TQDenormalScope {
public:
    static constexpr uint32_t kFlushToZeroBit = 0x8000;
    static constexpr uint32_t kDenormalsAreZeroBit = 0x40;

    // cpuFlags: the processor's feature flags (cpuFeatures).
    explicit TQDenormalScope(uint32_t cpuFlags) {
#if defined(__x86_64__)
        if ((cpuFlags & kTQCpuMXCSR) == 0) return;
        uint32_t bits = 0;
        if ((cpuFlags & kTQCpuFlushToZero) != 0) bits |= kFlushToZeroBit;
        if ((cpuFlags & kTQCpuDenormalsAreZero) != 0) bits |= kDenormalsAreZeroBit;
        saved_ = _mm_getcsr();
        active_ = true;
        _mm_setcsr(saved_ | bits);
#else
        (void)cpuFlags;
#endif
    }
    ~TQDenormalScope() {
#if defined(__x86_64__)
        if (active_) _mm_setcsr(saved_);
#endif
    }
    TQDenormalScope(const TQDenormalScope&) = delete;
    TQDenormalScope& operator=(const TQDenormalScope&) = delete;

private:
    uint32_t saved_ = 0;
    bool active_ = false;
};
