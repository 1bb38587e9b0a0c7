#include "product/effect/VelmoranMCEffect.h"

namespace VelmoranMC {

// Placeholder until the state chunk lands.
int32_t TQEffect::saveState(uint8_t*, int32_t) {
    return 0;
}

int32_t TQEffect::loadState(const uint8_t*, int32_t) {
    return 0;
}

} // namespace VelmoranMC
