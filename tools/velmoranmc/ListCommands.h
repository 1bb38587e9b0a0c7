#pragma once

#include <optional>
#include <string>

#include "tools/velmoranmc/ToolError.h"
#include "tools/velmoranmc/UnitSettings.h"

namespace velmoranmc {

// Prints every parameter: index, identifier, name, steps, default and current value.
bool runParams(const std::optional<std::string>& componentsFolder, const SettingsRequest& settings,
               ToolError& error);

// Prints the factory presets with their numbers.
bool runPresets(const std::optional<std::string>& componentsFolder, ToolError& error);

// Prints the component's registration and the plug-in information report.
bool runInfo(const std::optional<std::string>& componentsFolder, ToolError& error);

} // namespace velmoranmc
