#pragma once

#include <optional>
#include <string>

#include "tools/velmoranmc/PanelSession.h"
#include "tools/velmoranmc/ToolError.h"

namespace velmoranmc {

struct ScreenshotRequest {
    std::string output;
    PanelRequest panel;
    std::optional<double> atSeconds; // with an input file: render up to here (default: its end)
};

// Draws the whole panel without a window into a PNG file at two pixels per point.
bool runScreenshot(const ScreenshotRequest& request, ToolError& error);

} // namespace velmoranmc
