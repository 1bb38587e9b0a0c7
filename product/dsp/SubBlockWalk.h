#pragma once

#include <cstdint>

#include "product/dsp/Kernel.h"

namespace VelmoranMC::Kernel {

// The processing callback's walk over a host block: sub-blocks that end at the ramp period
// boundary, a new ramp segment at every boundary. `form` exists for tests that compare the
// channel-count forms; the callback passes Form::automatic. An oversampled kernel walks
// periodScale x as many frames per period, so that ramps keep their time.
void walkSubBlocks(void** context, const float* const* inputs, float* const* outputs, int32_t frames,
                   Form form, int32_t periodScale = 1);

} // namespace VelmoranMC::Kernel
