#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace velmoranmc {

struct ValidationContext {
    std::optional<std::string> componentsFolder;
    bool quick = false;
    uint64_t seed = 0;
};

// What one check found: one line for the report.
struct CheckOutcome {
    bool passed = true;
    std::string detail;
};

inline CheckOutcome passed(std::string detail) {
    return {true, std::move(detail)};
}
inline CheckOutcome failed(std::string what) {
    return {false, std::move(what)};
}

// The random numbers of one check: the same seed gives the same numbers whether the check runs
// alone or with the others.
std::mt19937_64 checkRandom(const ValidationContext& context, const char* checkKey);

// The checks, each opening the instances it needs. The reference levels are the model's: the
// loudest static setting decides the ceiling (see ValidationLevels.h).
CheckOutcome checkOpenAndClose(const ValidationContext& context);
CheckOutcome checkParameters(const ValidationContext& context);
CheckOutcome checkSampleRatesAndBlockSizes(const ValidationContext& context);
CheckOutcome checkRandomBlockSizes(const ValidationContext& context);
CheckOutcome checkFormatChanges(const ValidationContext& context);
CheckOutcome checkRandomAutomation(const ValidationContext& context);
CheckOutcome checkDenormalsAndBursts(const ValidationContext& context);
CheckOutcome checkParameterClicks(const ValidationContext& context);
CheckOutcome checkBypassAndInPlace(const ValidationContext& context);
CheckOutcome checkStateRoundTrips(const ValidationContext& context);
CheckOutcome checkMidi(const ValidationContext& context);
CheckOutcome checkChannelConfigurations(const ValidationContext& context);
CheckOutcome checkRenderThread(const ValidationContext& context);
CheckOutcome checkEditorWhileRendering(const ValidationContext& context);

} // namespace velmoranmc
