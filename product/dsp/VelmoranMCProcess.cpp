#include "product/dsp/VelmoranMCProcess.h"

namespace VelmoranMC {

// Placeholder until the kernel lands: silence.
void processCallback(void**, float**, float** outputs, int32_t frames) {
    (void)outputs;
    (void)frames;
}

} // namespace VelmoranMC
