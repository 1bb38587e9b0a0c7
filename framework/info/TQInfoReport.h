#pragma once

#include <cstdint>
#include <string>

class TQEffectInterface;
class TQHostInterface;

// What the report says about the machine. Every query that fails leaves its zero value.
struct TQSystemFacts {
    int32_t translated = 0; // 1 when the process runs under binary translation
    int32_t cpuType = 0;    // kTQCpuTypeX86, kTQCpuTypeARM64 or 0
    int32_t cpu64BitCapable = 0;
    uint32_t cpuFeatures = 0; // TQCpuFeature bits
    std::string cpuVendor;    // the processor's 12-character identification; empty when it has none
    std::string cpuBrand;     // the brand string of a 64-bit ARM processor
    int32_t cpuSubtype = -1;  // 0 ALL, 1 V8, 2 E; anything else names none
    int32_t physicalCores = 0;
};

constexpr int32_t kTQCpuTypeX86 = 7;
constexpr int32_t kTQCpuTypeARM64 = 0x100000C;

// The facts of the machine this runs on, from the platform's processor queries.
TQSystemFacts TQCurrentSystemFacts();

// This build's platform and editor type: "Linux" and "X11", or "Mac" and "Cocoa".
const char* TQPlatformName();
const char* TQEditorTypeName();

// The report longest text: 1023 characters.
constexpr int32_t kTQInfoReportMaxLength = 1023;

// The "Plugin Info" report of an effect, as the editor shows it. host may be null (no host attached).
// Writes at most min(maxLength, 1023) characters plus the terminator.
void TQPluginInfoReport(TQEffectInterface& effect, TQHostInterface* host, const TQSystemFacts& facts,
                        char* buffer, int32_t maxLength);
