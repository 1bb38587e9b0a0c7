/*
 * Exposes the render-thread counters as unmangled, default-visibility C functions, so a host can
 * look them up by name and read one span's counts.
 */
#include "tools/rendercounters/RenderCountersExports.h"

#include "tools/rendercounters/RenderThreadCounters.h"

extern "C" {

__attribute__((visibility("default"))) void vmcRenderCountersStart() {
    RenderThreadCounters::start();
}

// A null out-pointer skips that count; the span still ends.
__attribute__((visibility("default"))) void vmcRenderCountersStop(long* allocations, long* waits) {
    const RenderThreadCounters::Counts counts = RenderThreadCounters::stop();
    if (allocations != nullptr) *allocations = counts.allocations;
    if (waits != nullptr) *waits = counts.waits;
}
}
