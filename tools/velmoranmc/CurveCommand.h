#pragma once
// Placeholder until the curve lands.
#include "tools/velmoranmc/ToolError.h"
#include "tools/velmoranmc/UnitSettings.h"
#include <optional>
#include <string>
namespace velmoranmc {
struct CurveRequest {
    std::string output;
    std::optional<std::string> componentsFolder;
    SettingsRequest settings;
    double sampleRate = 48000;
    bool csv = false;
};
inline bool runCurve(const CurveRequest&, ToolError& error) {
    return error.set(kExitFailure, "curve is not built yet");
}
} // namespace velmoranmc
