/*
 * Constructs the product effect over the framework base and returns the DSP process callback.
 */
#include "product/effect/VelmoranMCEffect.h"

#include "product/dsp/VelmoranMCProcess.h"

namespace VelmoranMC {

TQEffect::TQEffect(int32_t numParameters, int32_t numBanks) : TQEffectBase(numParameters, numBanks) {}

TQProcessCallback TQEffect::getProcessCallback() {
    return &processCallback;
}

} // namespace VelmoranMC
