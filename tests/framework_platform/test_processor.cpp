/*
 * Compares the detected processor features, vendor and type with the compiler's own runtime checks
 * on x86-64. On 64-bit ARM it compares them with fixed answers, where kTQCpuComputed is the only
 * flag set.
 */
#include "framework/platform/TQPlatform.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Processor, FeatureFlagsMatchTheCompilersView) {
    uint32_t flags = cpuFeatures();
    EXPECT_TRUE(flags & kTQCpuComputed);
    EXPECT_EQ(cpuFeatures(), flags);
#if defined(__x86_64__)
    struct Case {
        uint32_t flag;
        bool present;
    } cases[] = {
        {kTQCpuSSE, __builtin_cpu_supports("sse") != 0},
        {kTQCpuSSE2, __builtin_cpu_supports("sse2") != 0},
        {kTQCpuSSE3, __builtin_cpu_supports("sse3") != 0},
        {kTQCpuSSE41, __builtin_cpu_supports("sse4.1") != 0},
        {kTQCpuSSE42, __builtin_cpu_supports("sse4.2") != 0},
        {kTQCpuPOPCNT, __builtin_cpu_supports("popcnt") != 0},
        {kTQCpuAVX, __builtin_cpu_supports("avx") != 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ((flags & c.flag) != 0, c.present) << std::hex << c.flag;
    // Every x86-64 processor has SSE, hence the control register and flush-to-zero.
    EXPECT_TRUE(flags & kTQCpuMXCSR);
    EXPECT_TRUE(flags & kTQCpuFlushToZero);
    EXPECT_EQ(std::strlen(cpuVendor()), 12u);
    EXPECT_EQ(cpuType(), 7);
#elif defined(__aarch64__)
    EXPECT_EQ(flags, kTQCpuComputed);
    EXPECT_STREQ(cpuVendor(), "");
    EXPECT_EQ(cpuType(), 0x100000C);
#endif
    // Only a build with 8-byte pointers reports 64-bit capability, and a native test run must not
    // report itself translated.
    EXPECT_EQ(cpu64BitCapable(), sizeof(void*) == 8 ? 1 : 0);
    EXPECT_EQ(isTranslated(), 0);
}
