/*
 * Decides whether the hard-wire bypass has settled at "Out" and, once it has, parks the stage
 * states there: discrete timing emptied, light at its floor, meters at rest.
 */
#include "product/dsp/BypassPath.h"

#include "product/dsp/MeterStage.h"

namespace VelmoranMC::Kernel {

bool hardwireBypassed(const ContextView& view) {
    const float start = view.rampStart(Layout::kRampHardwireBypass);
    const float increment = view.rampIncrement(Layout::kRampHardwireBypass);
    // A start of 0.0 with a zero increment counts as bypassed; 0.3 with any nonzero increment does
    // not yet.
    return !(start >= 0.5f || increment != 0.0f);
}

void settleForBypass(ContextView& view, int32_t channels) {
    using namespace Layout;
    const float floor = view.constant(kStaticLightFloor);
    for (int32_t k = 0; k < channels; ++k) {
        view.setOutput(kOutTiming1 + k, 0.0f);
        view.setOutput(kOutTiming2 + k, 0.0f);
        view.setOutput(kOutLight + k, floor);
    }
    restMeters(view);
}

} // namespace VelmoranMC::Kernel
