#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/velmoranmc/ToolError.h"

namespace velmoranmc {

// The factory preset the demo renders through unless told otherwise: bus compression that
// the programme drives by a few decibels.
constexpr const char* kDemoPreset = "Buss Heavy";
constexpr const char* kDemoFolder = "velmoranmc-demo";

// Writes the demo programme as DIR/demo-input.wav, renders it to DIR/demo-output.wav and
// prints the summary.
bool runDemo(const std::optional<std::string>& folder, const std::optional<std::string>& preset,
             uint32_t blockSize, const std::optional<std::string>& componentsFolder, ToolError& error);

} // namespace velmoranmc
