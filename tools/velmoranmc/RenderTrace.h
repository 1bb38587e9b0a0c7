#pragma once
// Placeholder until the plot lands.
#include "tools/velmoranmc/ToolError.h"
#include "tools/velmoranmc/UnitHost.h"
#include <cstdint>
#include <string>
namespace velmoranmc {
class RenderTrace {
public:
    RenderTrace(int, uint32_t, uint32_t) {}
    void add(const float* const*, const float* const*, uint32_t, const StageGains&) {}
};
inline bool writeRenderPlot(const std::string&, const RenderTrace&, const std::string&, ToolError& error) {
    return error.set(kExitOutput, "plots are not built yet");
}
} // namespace velmoranmc
