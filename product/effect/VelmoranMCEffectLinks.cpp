/*
 * The page table writes nothing and answers zero, while the manual, downloads and product-page
 * lookups answer whatever the framework base gives.
 */
#include "product/effect/VelmoranMCEffect.h"

namespace VelmoranMC {

// Placeholders until page tables and product information land.
int32_t TQEffect::getPageTableXML(char*, int32_t) {
    return 0;
}

bool TQEffect::getManualPath(char* buffer, int32_t maxLength) {
    return TQEffectBase::getManualPath(buffer, maxLength);
}

bool TQEffect::getDownloadsURL(char* buffer, int32_t maxLength) {
    return TQEffectBase::getDownloadsURL(buffer, maxLength);
}

bool TQEffect::getProductPageURL(char* buffer, int32_t maxLength) {
    return TQEffectBase::getProductPageURL(buffer, maxLength);
}

} // namespace VelmoranMC
