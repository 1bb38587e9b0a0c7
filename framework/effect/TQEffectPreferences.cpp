/*
 * Builds an effect's preference domain for a scope; the common scope needs no effect, and any
 * other scope uses the effect's short name.
 */
#include "framework/effect/TQEffectPreferences.h"

#include "framework/effect/TQEffectInterface.h"
#include "framework/platform/TQPlatform.h"

std::string preferenceDomain(TQEffectInterface* effect, int32_t scope) {
    if (scope == kTQPreferenceScopeCommon) return preferenceDomainForShortName(nullptr, scope);
    if (effect == nullptr) return {};
    return preferenceDomainForShortName(effect->getShortName(), scope);
}
