/*
 * Checks the processor and platform facts gathered for the running machine, and the plugin info
 * report built from them, against what the compiler knows of the target. The architecture branch
 * is chosen at compile time, so each build checks only its own processor family.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/effect/TQEffectBase.h"
#include "framework/info/TQInfoReport.h"
#include "framework/platform/TQPlatform.h"

// The report's processor lines come from the machine the tests run on.

namespace {

class PlainEffect : public TQEffectBase {
public:
    PlainEffect() : TQEffectBase(1, 1) {}
};

// Returns the whole line that begins with label, matched only just after a newline. For "A\nCPU:
// x\nB" and "CPU: " it gives "CPU: x". With no later newline, substr stops at the end of text.
std::string reportLine(const std::string& text, const std::string& label) {
    const auto start = text.find("\n" + label);
    if (start == std::string::npos) return "";
    return text.substr(start + 1, text.find('\n', start + 1) - start - 1);
}

} // namespace

TEST(SystemFacts, DescribeThisMachine) {
    const TQSystemFacts facts = TQCurrentSystemFacts();
    PlainEffect effect;
    char buffer[1024];
    TQPluginInfoReport(effect, nullptr, facts, buffer, 1023);
    const std::string text = buffer;
#if defined(__x86_64__)
    EXPECT_EQ(facts.cpuType, kTQCpuTypeX86);
    ASSERT_EQ(facts.cpuVendor.size(), 12u);
    EXPECT_NE(facts.cpuFeatures & kTQCpuSSE2, 0u) << "every 64-bit x86 processor has SSE2";
    EXPECT_EQ(reportLine(text, "Binary architecture: "), "Binary architecture: x64");
    // rfind at position 0 is a starts-with test: the CPU line must begin with the vendor, then
    // SSE1 SSE2.
    EXPECT_EQ(reportLine(text, "CPU: ").rfind("CPU: " + facts.cpuVendor + " SSE1 SSE2", 0), 0u) << text;
#elif defined(__aarch64__)
    EXPECT_EQ(facts.cpuType, kTQCpuTypeARM64);
    EXPECT_EQ(reportLine(text, "Binary architecture: "), "Binary architecture: arm64");
#endif
    EXPECT_EQ(reportLine(text, "Platform: "), std::string("Platform: ") + TQPlatformName());
}
