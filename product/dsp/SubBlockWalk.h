#pragma once

#include <cstdint>

#include "product/dsp/Kernel.h"

namespace VelmoranMC::Kernel {

// The processing callback's walk over a host block: sub-blocks that end at the ramp period
// boundary, a new ramp segment at every boundary. `form` exists for tests that compare the
// channel-count forms; the callback passes Form::automatic.
void walkSubBlocks(void** context, float** inputs, float** outputs, int32_t frames, Form form);

} // namespace VelmoranMC::Kernel
