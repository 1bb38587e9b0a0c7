#pragma once

#include <string>
#include <vector>

namespace velmoranmc {

// A component bundle as the tool sees it before the loader opens anything: damaged files are
// reported by name instead of crashing the process inside the dynamic loader.
struct BundleFinding {
    std::string bundlePath;
    bool ours = false;   // its registration names this subtype and manufacturer
    std::string problem; // empty: it looks usable
};

// Every `*.component` in `folder` (or the folder itself when it is a bundle), by name.
std::vector<BundleFinding> inspectBundles(const std::string& folder, const char* subtype,
                                          const char* manufacturer);

// Why a shared library cannot be loaded or lacks the function `entry`; empty when it is sound.
// Checks the ELF headers, that every loaded segment and section lies inside the file (a cut-off
// copy would otherwise fault inside the loader) and the exported entry point.
std::string checkSharedLibrary(const std::string& path, const std::string& entry);

} // namespace velmoranmc
