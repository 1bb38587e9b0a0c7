#pragma once

#include <optional>
#include <string>

#include "tools/velmoranmc/ValidationCheck.h"
#include "tools/velmoranmc/ValidationUnit.h"

namespace velmoranmc {

// The model's ceiling for a test signal: the peak of the loudest static setting (both gains at
// their top, thresholds at their bottom, each transformer), with 6 dB on top for ramps between
// settings and the optical stage's feedback overshoot. No setting and no path between settings may
// exceed it.
struct ModelCeiling {
    float loudestPeak = 0;
    float ceiling = 0;
};

bool measureModelCeiling(const ValidationContext& context, const Signal& input, const UnitLayout& layout,
                         ModelCeiling& out, ToolError& error);

// Sets a parameter by its identifier; false when the unit has no such parameter.
bool setByIdentifier(ValidationUnit& unit, const char* identifier, float hostValue);
// The host value of a parameter's top, bottom or default.
std::optional<float> bound(const ValidationUnit& unit, const char* identifier, bool top);

} // namespace velmoranmc
