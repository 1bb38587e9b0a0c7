#include "product/dsp/VelmoranMCProcess.h"

#include "product/dsp/SubBlockWalk.h"

namespace VelmoranMC {

void processCallback(void** context, float** inputs, float** outputs, int32_t frames) {
    Kernel::walkSubBlocks(context, inputs, outputs, frames, Kernel::Form::automatic);
}

} // namespace VelmoranMC
