#pragma once

#include <string>

#include "tools/velmoranmc/UnitHost.h"

namespace velmoranmc {

// The plug-in information report ("Plugin Info") of the open unit, as the unit itself makes it in
// this host; a line saying why when the unit gives none.
std::string pluginInfoReport(UnitHost& host);

} // namespace velmoranmc
