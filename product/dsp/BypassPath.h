#pragma once

#include <cstdint>

#include "product/dsp/ContextView.h"

namespace VelmoranMC::Kernel {

// True while the hard-wire bypass sits at "Out" with no ramp running.
bool hardwireBypassed(const ContextView& view);

// The bypass path's state changes: the discrete timing states emptied, the light at its floor,
// the meters at rest. The audio itself passes untouched.
void settleForBypass(ContextView& view, int32_t channels);

} // namespace VelmoranMC::Kernel
