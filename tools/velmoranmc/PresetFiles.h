#pragma once

#include <string>

#include "tools/velmoranmc/ToolError.h"
#include "tools/velmoranmc/UnitHost.h"

namespace velmoranmc {

// Loads a saved state (a class-info property list, as in .aupreset files) into the unit.
// Files of another product are refused: their state would be read as this one's.
bool loadStateFile(UnitHost& host, const std::string& path, ToolError& error);

// Writes the unit's state as an XML property list (an .aupreset file).
bool saveStateFile(UnitHost& host, const std::string& path, ToolError& error);

} // namespace velmoranmc
