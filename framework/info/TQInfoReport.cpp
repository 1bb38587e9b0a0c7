/*
 * Builds the plain-text Plugin Info report of an effect: product and version lines, platform,
 * binary architecture and processor, host and plugin format, editor type, then processing type,
 * sample rate, block size, channels and, for non-native processing, DMA use. Everything gathers in
 * a fixed Report that silently stops at 1023 characters; the finished text is then copied to the
 * caller at the smaller of maxLength and 1023.
 */
#include "framework/info/TQInfoReport.h"

#include <cmath>
#include <cstdio>

#include "framework/effect/TQEffectInterface.h"
#include "framework/effect/TQEffectTypes.h"
#include "framework/effect/TQHostInterface.h"
#include "framework/effect/TQText.h"
#include "framework/platform/TQPlatform.h"

namespace {

class Report {
public:
    void add(const char* piece) {
        // Separator 0 appends the whole piece, cut to the room left; a null piece adds nothing.
        TQAppendAbbreviated(text_, piece != nullptr ? piece : "", 0, kTQInfoReportMaxLength);
    }
    void add(const std::string& piece) { add(piece.c_str()); }
    template <typename... Args> void addFormatted(const char* format, Args... args) {
        char piece[kTQInfoReportMaxLength + 1];
        // snprintf cuts to the piece buffer, and add cuts again to the room left in the report.
        std::snprintf(piece, sizeof piece, format, args...);
        add(piece);
    }
    const char* text() const { return text_; }

private:
    char text_[kTQInfoReportMaxLength + 1] = {};
};

// Maps the host's plugin format code to a name; any code outside 1 to 9 reads "Unknown".
const char* formatName(int32_t format) {
    switch (format) {
    case 1:
        return "AU";
    case 2:
        return "VST2";
    case 3:
        return "VST3";
    case 4:
        return "RTAS";
    case 5:
        return "AudioSuite";
    case 6:
        return "TDM";
    case 7:
        return "AAX Native";
    case 8:
        return "AAX DSP";
    case 9:
        return "AAX AudioSuite";
    default:
        return "Unknown";
    }
}

const char* architecture(const TQSystemFacts& facts) {
    // Translation is checked first, so a translated process reports this whatever cpuType says.
    if (facts.translated == 1) return "x64 (Rosetta-2)";
    if (facts.cpuType == kTQCpuTypeARM64) return "arm64";
    // A type that is neither ARM64 nor x86 reports "Error"; x86 then splits on 64-bit capability.
    if (facts.cpuType != kTQCpuTypeX86) return "Error";
    return facts.cpu64BitCapable != 0 ? "x64" : "x86";
}

void addProcessor(Report& report, const TQSystemFacts& facts) {
    // With a vendor string the line is that vendor cut to 12 characters, then each set feature bit
    // in table order, each name carrying its leading space.
    if (!facts.cpuVendor.empty()) {
        report.add(facts.cpuVendor.substr(0, 12));
        static constexpr struct {
            uint32_t bit;
            const char* name;
        } kFeatures[] = {
            {kTQCpuSSE, " SSE1"},        {kTQCpuSSE2, " SSE2"},
            {kTQCpuSSE3, " SSE3"},       {kTQCpuSSE41, " SSE4.1"},
            {kTQCpuSSE42, " SSE4.2"},    {kTQCpuPOPCNT, " POPCNT"},
            {kTQCpuAVX, " AVX"},         {kTQCpuMXCSR, " MXCSR"},
            {kTQCpuFlushToZero, " FTZ"}, {kTQCpuDenormalsAreZero, " DAZ"},
        };
        for (const auto& feature : kFeatures)
            if ((facts.cpuFeatures & feature.bit) != 0) report.add(feature.name);
        if (facts.translated == 1) report.add(" (emulated)");
        return;
    }
    // No vendor and not ARM64 gives a single fixed word.
    if (facts.cpuType != kTQCpuTypeARM64) {
        report.add("Non-Intel");
        return;
    }
    report.add(facts.cpuBrand.substr(0, 64));
    report.add(" arm64");
    // The subtype suffix follows "arm64" with no space, e.g. subtype 2 gives "arm64E".
    switch (facts.cpuSubtype) {
    case 0:
        report.add("ALL");
        break;
    case 1:
        report.add("V8");
        break;
    case 2:
        report.add("E");
        break;
    default:
        break;
    }
    // The core count appears only when it is positive.
    if (facts.physicalCores > 0) report.addFormatted(" %d-Core", facts.physicalCores);
}

void addHost(Report& report, TQHostInterface* host) {
    if (host == nullptr) {
        report.add("Unknown");
        return;
    }
    char name[256] = {};
    // Room for 255 characters, and the terminator is forced in case the host writes none.
    host->GetHostName(name, 255);
    name[255] = 0;
    report.add(name[0] != 0 ? name : "Unknown");
    int32_t major = 0, minor = 0, fix = 0;
    host->GetHostVersion(&major, &minor, &fix);
    // An all-zero version is left out.
    if (major != 0 || minor != 0 || fix != 0)
        report.addFormatted(" (Internal Version %d.%d.%d)", static_cast<int>(major), static_cast<int>(minor),
                            static_cast<int>(fix));
    report.add("\nPlugin Type: ");
    report.add(formatName(host->GetPlugInFormat()));
}

// Rounds half up through floor(x + 0.5), e.g. 44099.5 gives 44100; non-finite rates give 0, and
// results beyond the int range are clamped to it.
int roundedRate(float rate) {
    if (!std::isfinite(rate)) return 0;
    const double rounded = std::floor(static_cast<double>(rate) + 0.5);
    if (rounded > 2147483647.0) return 2147483647;
    if (rounded < -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(rounded);
}

} // namespace

const char* TQPlatformName() {
#if defined(__APPLE__)
    return "Mac";
#elif defined(__linux__)
    return "Linux";
#else
    return "Unknown";
#endif
}

// Every build not for Apple reports X11, including unknown platforms.
const char* TQEditorTypeName() {
#if defined(__APPLE__)
    return "Cocoa";
#else
    return "X11";
#endif
}

void TQPluginInfoReport(TQEffectInterface& effect, TQHostInterface* host, const TQSystemFacts& facts,
                        char* buffer, int32_t maxLength) {
    if (buffer == nullptr || maxLength < 0) return;
    Report report;
    report.add("Effect: ");
    report.add(effect.getProductName());
    // The pointer width in bits, e.g. 64 on a 64-bit build.
    report.addFormatted(" (%lu-bit)", static_cast<unsigned long>(sizeof(void*) * 8));
    report.add("\nProduct: ");
    report.add(effect.getProductString());
    const TQVersion version = effect.getVersion();
    report.addFormatted("\nVersion: %d.%d.%d", static_cast<int>(version.major),
                        static_cast<int>(version.minor), static_cast<int>(version.bugfix));
    report.add("\nBuild: ");
    report.add(effect.getVersionString());
    const TQVersion framework = effect.getFrameworkVersion();
    report.addFormatted("\nFramework Version: %d.%d.%d", static_cast<int>(framework.major),
                        static_cast<int>(framework.minor), static_cast<int>(framework.bugfix));

    report.add("\n\nPlatform: ");
    report.add(TQPlatformName());
    report.add("\nBinary architecture: ");
    report.add(architecture(facts));
    report.add("\nCPU: ");
    addProcessor(report, facts);

    report.add("\n\nHost: ");
    addHost(report, host);
    report.add("\nEditor type: ");
    report.add(TQEditorTypeName());

    const bool native = effect.isNativeProcessor();
    report.add("\n\nProcessing type: ");
    report.add(native ? "TQNATIVE" : "TQDSPFLOAT");
    report.addFormatted("\n\nSample rate: %d Hz", roundedRate(effect.getSampleRate()));
    report.addFormatted("\nBlock size: %d samples", static_cast<int>(effect.getBlockSize()));
    report.addFormatted("\nChannels: %d in / %d out", static_cast<int>(effect.getNumInputChannels()),
                        static_cast<int>(effect.getNumOutputChannels()));
    if (!native) {
        TQDSPResourceRecord record;
        // Words 20 to 25 are set to 1 before the effect fills in the record, which may overwrite
        // them.
        for (int32_t word = 20; word <= 25; ++word)
            record.setInt(word, 1);
        effect.describeDSPResources(record);
        // "Yes" needs both at least one spare value and the low flag bit.
        const bool dma = record.getInt(TQDSPResourceRecord::kSpareValues) >= 1 &&
                         (record.words[TQDSPResourceRecord::kFlags] & 1u) != 0;
        report.add(dma ? "\nUses DMA: Yes" : "\nUses DMA: No");
    }
    // Caps the copy at 1023, so the caller's buffer receives at most min(maxLength, 1023)
    // characters plus the terminator.
    TQAbbreviate(buffer, report.text(), 0,
                 maxLength < kTQInfoReportMaxLength ? maxLength : kTQInfoReportMaxLength);
}
