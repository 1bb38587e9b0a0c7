#pragma once

#include <string>

namespace velmoranmc {

// What an installed tool finds beside itself: <prefix>/bin/velmoranmc runs, <prefix>/lib/...
// holds the rest, whatever the prefix.
constexpr const char* kInstalledComponentsDir = "lib/velmoranmc/Components";
constexpr const char* kInstalledInterposer = "lib/velmoranmc/libvmc_render_counters.so";

// <prefix>/relative for the running executable's prefix (the folder above its folder); empty
// when the executable cannot be named.
std::string besideInstalledTool(const std::string& relative);

} // namespace velmoranmc
