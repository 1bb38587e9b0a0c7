#include "product/effect/VelmoranMCImpl.h"

// Placeholders until the factory presets land.
int32_t VelmoranMCImpl::getNumFactoryPresets() {
    return 0;
}

int32_t VelmoranMCImpl::getFactoryPreset(int32_t index, char* name, int32_t nameMaxLength, uint8_t* data,
                                         int32_t dataSize) {
    return TQEffect::getFactoryPreset(index, name, nameMaxLength, data, dataSize);
}
