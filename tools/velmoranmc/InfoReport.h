#pragma once

#include <string>

namespace velmoranmc {

// The plug-in information report ("Plugin Info") as the product shows it inside this host:
// host velmoranmc, Audio Unit format, 44100 Hz, 512 frames, 2 in / 2 out.
std::string pluginInfoReport();

} // namespace velmoranmc
