/*
 * Adapts an effect to the page-table source interface and produces its page-table text through a
 * cache file in the bundle's resources. Controls are the effect's parameters, with a negative
 * count read as zero, plus the master bypass as the control right after them unless the feature
 * flags set kTQFeatureNoBypass.
 */
#include "framework/info/TQEffectPageTables.h"

#include "framework/effect/TQEffectInterface.h"
#include "framework/effect/TQEffectRegister.h"
#include "framework/effect/TQEffectTypes.h"
#include "framework/effect/TQText.h"
#include "framework/xml/TQPageTableFile.h"
#include "framework/xml/TQPageTables.h"

int32_t TQEffectPageTableSource::getNumParameters() {
    const int32_t n = effect_.getNumParameters();
    return n > 0 ? n : 0;
}

bool TQEffectPageTableSource::hasMasterBypass() {
    // The bypass exists unless the effect sets kTQFeatureNoBypass.
    return (effect_.getFeatureFlags() & kTQFeatureNoBypass) == 0;
}

void TQEffectPageTableSource::getControlName(int32_t control, char* buffer, int32_t maxLength) {
    if (buffer == nullptr || maxLength < 0) return;
    buffer[0] = 0;
    // The bypass takes the index equal to the parameter count, e.g. control 12 for 12 parameters;
    // any other index outside the parameters leaves empty text.
    if (control == getNumParameters() && hasMasterBypass())
        TQAbbreviate(buffer, kMasterBypassNames, '\n', maxLength);
    else if (control >= 0 && control < getNumParameters())
        effect_.getParameterName(control, buffer, maxLength);
}

int32_t TQEffectPageTableSource::getParameterSteps(int32_t index) {
    return effect_.getParameterSteps(index);
}

int32_t TQEffectPageTableSource::getPageTable(int32_t kind, int32_t pageSize, int32_t* out) {
    return effect_.getPageTable(kind, pageSize, out);
}

TQVersion TQEffectPageTableSource::getVersion() {
    return effect_.getVersion();
}

int32_t TQEffectPageTableXML(TQEffectInterface& effect, const TQPageTableIdentity& identity, char* buffer,
                             int32_t size) {
    // The bundle's own location, never a cut copy of it.
    TQEffectRegister* bundle = effect.getEffectRegister();
    // Without an effect register the cache path passed on is empty.
    const std::string cachePath =
        bundle != nullptr ? TQPageTableCachePath(bundle->getBundlePath(), bundle->getBundleName()) : "";
    TQEffectPageTableSource source(effect);
    // The generator captures source and identity by reference; both outlive this call, so it may
    // run only while TQPageTableFromCache runs.
    return TQPageTableFromCache(
        cachePath, [&](std::string& text) { return TQGeneratePageTableXML(source, identity, text); }, buffer,
        size);
}
