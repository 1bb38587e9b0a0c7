#pragma once

#include <cstdint>

namespace VelmoranMC {

// The processing callback the DSP host runs: context holds the twelve field pointers.
void processCallback(void** context, float** inputs, float** outputs, int32_t frames);

} // namespace VelmoranMC
