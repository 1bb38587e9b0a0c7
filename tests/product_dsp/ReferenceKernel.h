#pragma once

#include <cstdint>

namespace VelmoranMC::Testing {

// The processing callback written stage by stage over whole sub-blocks, straight from the
// description of the kernel; slow and allocating, for comparison only.
void referenceCallback(void** context, float** inputs, float** outputs, int32_t frames);

} // namespace VelmoranMC::Testing
