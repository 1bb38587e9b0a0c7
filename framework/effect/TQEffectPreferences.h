#pragma once

#include <cstdint>
#include <string>

class TQEffectInterface;

// The preference domain of an effect for a scope (kTQPreferenceScope...): the platform's rule
// applied to the effect's short name; "" for an unknown scope or a missing effect (scope 0 needs
// none).
std::string preferenceDomain(TQEffectInterface* effect, int32_t scope);
