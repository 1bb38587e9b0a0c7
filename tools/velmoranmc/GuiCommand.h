#pragma once

#include <optional>
#include <string>

#include "tools/velmoranmc/PanelSession.h"
#include "tools/velmoranmc/ToolError.h"

namespace velmoranmc {

struct GuiRequest {
    PanelRequest panel;
    std::optional<std::string> saveStateFile;
};

// Shows the panel in a window until it is closed, Ctrl-C or SIGTERM; with an input file the unit
// plays it in a loop at real-time pace meanwhile.
bool runGui(const GuiRequest& request, ToolError& error);

} // namespace velmoranmc
