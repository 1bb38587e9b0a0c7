#include "framework/effect/TQEffectTypes.h"
#include "framework/info/TQEffectPageTables.h"
#include "framework/info/TQProductInfo.h"
#include "product/effect/VelmoranMCEffect.h"

namespace VelmoranMC {

// The page-table text is cached in the bundle's resources as "<bundle name>.xml".
int32_t TQEffect::getPageTableXML(char* buffer, int32_t size) {
    const TQPageTableIdentity identity{TQFourCC("tqkm"), getUniqueID(), {}};
    return TQEffectPageTableXML(*this, identity, buffer, size);
}

bool TQEffect::getManualPath(char* buffer, int32_t maxLength) {
    return TQManualPath(getVendorName(), getProductName(), buffer, maxLength);
}

bool TQEffect::getDownloadsURL(char* buffer, int32_t maxLength) {
    return TQVendorLink(kTQDownloadsBaseURL, getProductName(), buffer, maxLength);
}

bool TQEffect::getProductPageURL(char* buffer, int32_t maxLength) {
    return TQVendorLink(kTQProductListBaseURL, getProductName(), buffer, maxLength);
}

} // namespace VelmoranMC
