#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/velmoranmc/ToolError.h"
#include "tools/velmoranmc/UnitSettings.h"

namespace velmoranmc {

struct RenderRequest {
    std::string input;
    std::string output;
    std::optional<std::string> keyFile;
    std::optional<std::string> saveStateFile;
    std::optional<std::string> componentsFolder;
    SettingsRequest settings;
    uint32_t blockSize = 512;
};

// Renders a file through the unit and prints the summary on standard output.
bool runRender(const RenderRequest& request, ToolError& error);

} // namespace velmoranmc
