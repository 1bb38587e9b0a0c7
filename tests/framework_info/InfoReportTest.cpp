/*
 * Tests the plug-in info report that TQPluginInfoReport builds from a stub effect, a fake host and
 * system facts supplied by the test, so the CPU lines do not depend on the running machine. The
 * fixture fixes the block size, sample rate and a 2-in/2-out configuration, renders the report
 * into a stack buffer, and picks single lines out of it by label. The cases check the whole report
 * for a 64-bit x86 machine, host lines with a missing name, version or format, processor lines for
 * several CPU kinds, processing and DMA lines, and the length limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/effect/TQEffectBase.h"
#include "framework/effect/TQHostInterface.h"
#include "framework/effect/TQText.h"
#include "framework/info/TQInfoReport.h"
#include "framework/platform/TQPlatform.h"
#include "hosts/StubHost.h"

namespace {

class ReportEffect : public TQEffectBase {
public:
    ReportEffect() : TQEffectBase(2, 1) {}
    TQVersion getVersion() override { return {1, 5, 1}; }
    const char* getVersionString() override { return "v1.5.1"; }
    const char* getProductName() override { return productName.c_str(); }
    const char* getProductString() override { return "Velmoran Mastering Compressor"; }
    TQVersion getFrameworkVersion() override { return {7, 2, 0}; }
    bool isNativeProcessor() override { return native; }
    bool isChannelConfigSupported(int32_t, int32_t) override { return true; }
    void describeDSPResources(TQDSPResourceRecord& out) override {
        // Checks four words of the incoming record before writing anything, so the test can see
        // how the report prepared the record. It then applies the spare values and flags that
        // ProcessingAndDMA varies.
        seenPreset = out.getInt(20) == 1 && out.getInt(25) == 1 && out.getInt(19) == 0 && out.getInt(26) == 0;
        out.setInt(TQDSPResourceRecord::kSpareValues, spareValues);
        out.words[TQDSPResourceRecord::kFlags] = flags;
    }

    std::string productName = "Velmoran Mastering Compressor";
    bool native = false;
    int32_t spareValues = 0;
    uint32_t flags = 0;
    bool seenPreset = false;
};

class FakeHost : public StubHost {
public:
    std::string name = "Studio Host";
    int32_t version[3] = {12, 3, 0};
    int32_t format = 1;

    int32_t GetPlugInFormat() override { return format; }
    bool GetHostName(char* buffer, int32_t length) override {
        TQAbbreviate(buffer, name.c_str(), 0, length);
        // Returns false for an empty name even though the buffer was filled; the report then
        // prints Unknown.
        return !name.empty();
    }
    // Writes through all three pointers without checking them.
    void GetHostVersion(int32_t* major, int32_t* minor, int32_t* fix) override {
        *major = version[0];
        *minor = version[1];
        *fix = version[2];
    }
};

// The default machine: 64-bit capable x86 whose feature mask produces the full CPU line in the
// whole-report test.
TQSystemFacts fullX86() {
    TQSystemFacts facts;
    facts.cpuType = kTQCpuTypeX86;
    facts.cpu64BitCapable = 1;
    facts.cpuFeatures = 0x7FF;
    facts.cpuVendor = "GenuineIntel";
    return facts;
}

class InfoReport : public ::testing::Test {
protected:
    void SetUp() override {
        effect.attachHost(nullptr);
        // Block size 512 and rate 44100 in that argument order, as the Sample rate and Block size
        // lines show.
        effect.setSampleRateAndBlockSize(512, 44100.0f);
        ASSERT_TRUE(effect.setChannelConfig(2, 2));
    }

    // maxLength defaults to 1023, well inside the 2048-byte buffer, so the report's own limit is
    // what gets tested.
    std::string report(TQHostInterface* h, const TQSystemFacts& facts, int32_t maxLength = 1023) {
        char buffer[2048];
        TQPluginInfoReport(effect, h, facts, buffer, maxLength);
        return buffer;
    }

    // The line that starts with `label`, without its line break.
    static std::string line(const std::string& text, const std::string& label) {
        // Searching for a line break before the label matches only the start of a line. It can
        // never match the first, Effect line.
        const auto start = text.find("\n" + label);
        if (start == std::string::npos) return "(no " + label + ")";
        const auto end = text.find('\n', start + 1);
        // Copies from the label up to the next line break, or to the end for the last line, such
        // as Uses DMA.
        return text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    }

    ReportEffect effect;
    FakeHost host;
};

} // namespace

TEST_F(InfoReport, WholeReportOnAnX86Machine) {
    const std::string expected = std::string("Effect: Velmoran Mastering Compressor (64-bit)\n"
                                             "Product: Velmoran Mastering Compressor\n"
                                             "Version: 1.5.1\n"
                                             "Build: v1.5.1\n"
                                             "Framework Version: 7.2.0\n"
                                             "\n"
                                             "Platform: ") +
                                 TQPlatformName() +
                                 "\n"
                                 "Binary architecture: x64\n"
                                 "CPU: GenuineIntel SSE1 SSE2 SSE3 SSE4.1 SSE4.2 POPCNT AVX MXCSR FTZ DAZ\n"
                                 "\n"
                                 "Host: Studio Host (Internal Version 12.3.0)\n"
                                 "Plugin Type: AU\n"
                                 "Editor type: " +
                                 TQEditorTypeName() +
                                 "\n"
                                 "\n"
                                 "Processing type: TQDSPFLOAT\n"
                                 "\n"
                                 "Sample rate: 44100 Hz\n"
                                 "Block size: 512 samples\n"
                                 "Channels: 2 in / 2 out\n"
                                 "Uses DMA: No";
    EXPECT_EQ(report(&host, fullX86()), expected);
    EXPECT_TRUE(effect.seenPreset) << "the DSP record starts with words 20 to 25 at 1, the rest 0";
}

TEST_F(InfoReport, ThisBuildNamesItsOwnPlatform) {
#if defined(__linux__)
    EXPECT_STREQ(TQPlatformName(), "Linux");
    EXPECT_STREQ(TQEditorTypeName(), "X11");
#elif defined(__APPLE__)
    EXPECT_STREQ(TQPlatformName(), "Mac");
    EXPECT_STREQ(TQEditorTypeName(), "Cocoa");
#endif
}

TEST_F(InfoReport, HostLines) {
    host.name = "";
    host.version[0] = host.version[1] = host.version[2] = 0;
    host.format = 42;
    std::string text = report(&host, fullX86());
    // An empty name with version 0.0.0 prints Unknown with no version part, and format 42 is
    // unknown too.
    EXPECT_EQ(line(text, "Host: "), "Host: Unknown");
    EXPECT_EQ(line(text, "Plugin Type: "), "Plugin Type: Unknown");

    host.version[2] = 1;
    host.format = 7;
    // A nonzero fix version brings the version part back even without a name; format 7 reads as
    // AAX Native.
    EXPECT_EQ(line(report(&host, fullX86()), "Host: "), "Host: Unknown (Internal Version 0.0.1)");
    EXPECT_EQ(line(report(&host, fullX86()), "Plugin Type: "), "Plugin Type: AAX Native");

    host.name = std::string(300, 'h');
    // A 300-character name is cut to 255 characters before the version part.
    EXPECT_EQ(line(report(&host, fullX86()), "Host: "),
              "Host: " + std::string(255, 'h') + " (Internal Version 0.0.1)");

    // Without a host, the Host line reads Unknown and the Plugin Type line is left out entirely.
    text = report(nullptr, fullX86());
    EXPECT_EQ(line(text, "Host: "), "Host: Unknown");
    EXPECT_EQ(text.find("Plugin Type"), std::string::npos);
}

TEST_F(InfoReport, ProcessorLines) {
    struct Case {
        const char* what;
        TQSystemFacts facts;
        const char* architecture;
        const char* cpu;
    };
    // A translated machine lists only its three feature bits and adds "(emulated)" to the CPU
    // line.
    TQSystemFacts translated = fullX86();
    translated.translated = 1;
    translated.cpuFeatures = kTQCpuSSE | kTQCpuSSE2 | kTQCpuAVX;
    TQSystemFacts x86 = fullX86();
    // 32-bit x86 with no feature bits gives architecture x86 and the vendor alone.
    x86.cpu64BitCapable = 0;
    x86.cpuFeatures = 0;
    x86.cpuVendor = "AuthenticAMD";
    TQSystemFacts arm;
    arm.cpuType = kTQCpuTypeARM64;
    arm.cpu64BitCapable = 1;
    arm.cpuBrand = "Maker M9";
    // Subtype 2 with 10 cores adds arm64E and "10-Core"; subtype 7 with 0 cores adds neither.
    arm.cpuSubtype = 2;
    arm.physicalCores = 10;
    TQSystemFacts armUnknown = arm;
    armUnknown.cpuSubtype = 7;
    armUnknown.physicalCores = 0;
    TQSystemFacts other;
    // An unlisted cpuType and all-default facts both give Error and Non-Intel.
    other.cpuType = 18;
    const Case cases[] = {
        {"translated", translated, "x64 (Rosetta-2)", "CPU: GenuineIntel SSE1 SSE2 AVX (emulated)"},
        {"32-bit x86", x86, "x86", "CPU: AuthenticAMD"},
        {"arm64", arm, "arm64", "CPU: Maker M9 arm64E 10-Core"},
        {"arm64 unknown subtype", armUnknown, "arm64", "CPU: Maker M9 arm64"},
        {"other", other, "Error", "CPU: Non-Intel"},
        {"failed queries", TQSystemFacts{}, "Error", "CPU: Non-Intel"},
    };
    for (const Case& c : cases) {
        const std::string text = report(&host, c.facts);
        EXPECT_EQ(line(text, "Binary architecture: "), std::string("Binary architecture: ") + c.architecture)
            << c.what;
        EXPECT_EQ(line(text, "CPU: "), c.cpu) << c.what;
    }
}

TEST_F(InfoReport, ProcessingAndDMA) {
    effect.spareValues = 1;
    effect.flags = 1;
    // With one spare value, flags 1 reports DMA and flags 2 does not.
    EXPECT_EQ(line(report(&host, fullX86()), "Uses DMA: "), "Uses DMA: Yes");
    effect.flags = 2;
    EXPECT_EQ(line(report(&host, fullX86()), "Uses DMA: "), "Uses DMA: No");

    // Native processing switches the type to TQNATIVE and drops the DMA line.
    effect.native = true;
    const std::string text = report(&host, fullX86());
    EXPECT_EQ(line(text, "Processing type: "), "Processing type: TQNATIVE");
    EXPECT_EQ(text.find("Uses DMA"), std::string::npos);

    effect.setSampleRateAndBlockSize(64, 48000.5f);
    effect.setChannelConfig(1, 2);
    const std::string other = report(&host, fullX86());
    // 48000.5 Hz is printed rounded to 48001.
    EXPECT_EQ(line(other, "Sample rate: "), "Sample rate: 48001 Hz");
    EXPECT_EQ(line(other, "Block size: "), "Block size: 64 samples");
    EXPECT_EQ(line(other, "Channels: "), "Channels: 1 in / 2 out");
}

TEST_F(InfoReport, NeverLongerThanItsBufferOr1023Characters) {
    // A 2000-character name with a limit of 2000 still stops at 1023 characters. A limit of 10
    // cuts the report to exactly ten characters, "Effect: PP", with the terminator not counted.
    effect.productName = std::string(2000, 'P');
    const std::string text = report(&host, fullX86(), 2000);
    EXPECT_EQ(text.size(), 1023u);
    EXPECT_EQ(report(&host, fullX86(), 10), "Effect: PP");
}
