/*
 * Answers processor questions for the platform layer. On x86 builds, detect reads the vendor text
 * and feature bits with CPUID under std::call_once in processorInfo, and cpuFeatures and cpuVendor
 * then only read the cached static. kTQCpuComputed is always set, so the features are never 0;
 * elsewhere it is the only bit and the vendor is empty. cpuType and cpu64BitCapable come from
 * build-time macros.
 */
#include "framework/platform/TQPlatform.h"

#include <cstring>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define TQ_X86 1
#endif

namespace {

struct ProcessorInfo {
    uint32_t features = kTQCpuComputed;
    // Twelve vendor characters plus the terminator, zero-filled so that an undetected vendor reads
    // as empty.
    char vendor[13] = {};
};

#if TQ_X86
// FXSAVE writes the MXCSR mask at byte 28 of its 512-byte area; bit 6 set means the
// processor supports denormals-are-zero.
__attribute__((target("fxsr"))) bool supportsDenormalsAreZero() {
    // FXSAVE requires a 16-byte aligned area.
    alignas(16) unsigned char area[512];
    std::memset(area, 0, sizeof area);
    _fxsave(area);
    uint32_t mask;
    std::memcpy(&mask, area + 28, sizeof mask);
    return (mask & (1u << 6)) != 0;
}
#endif

ProcessorInfo detect() {
    ProcessorInfo info;
#if TQ_X86
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    unsigned int maxLevel = __get_cpuid_max(0, nullptr);
    if (maxLevel == 0 || !__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return info;
    // CPUID leaf 0 gives the vendor text in EBX, EDX, ECX order.
    std::memcpy(info.vendor + 0, &ebx, 4);
    std::memcpy(info.vendor + 4, &edx, 4);
    std::memcpy(info.vendor + 8, &ecx, 4);
    if (maxLevel < 1 || !__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return info;
    uint32_t flags = 0;
    if (edx & (1u << 25)) flags |= kTQCpuSSE;
    if (edx & (1u << 26)) flags |= kTQCpuSSE2;
    if (ecx & (1u << 0)) flags |= kTQCpuSSE3;
    if (ecx & (1u << 19)) flags |= kTQCpuSSE41;
    if (ecx & (1u << 20)) flags |= kTQCpuSSE42;
    if (ecx & (1u << 23)) flags |= kTQCpuPOPCNT;
    if (ecx & (1u << 28)) flags |= kTQCpuAVX;
    // The control register and flush-to-zero come with SSE; denormals-are-zero also needs FXSR
    // (EDX bit 24) so that the mask can be probed.
    if (flags & kTQCpuSSE) {
        flags |= kTQCpuMXCSR | kTQCpuFlushToZero;
        if ((edx & (1u << 24)) && supportsDenormalsAreZero()) flags |= kTQCpuDenormalsAreZero;
    }
    info.features |= flags;
#endif
    return info;
}

const ProcessorInfo& processorInfo() {
    static ProcessorInfo info;
    static std::once_flag once;
    std::call_once(once, [] { info = detect(); });
    return info;
}

} // namespace

// Linux has no query for binary translation; 0 stands for native or unknown.
int32_t isTranslated() {
    return 0;
}

int32_t cpuType() {
#if defined(__x86_64__) || defined(__i386__)
    return 7;
#elif defined(__aarch64__)
    return 0x100000C;
#else
    return 0;
#endif
}

int32_t cpu64BitCapable() {
    return sizeof(void*) == 8 ? 1 : 0;
}

uint32_t cpuFeatures() {
    return processorInfo().features;
}

const char* cpuVendor() {
    return processorInfo().vendor;
}
