#pragma once

#include <cstdint>

class TQEffectInterface;

// The value a host sees for a parameter, as every format adapter shows it: the step index of a
// stepped parameter (two steps or more), the normalised value of any other.
namespace TQHostValue {

float fromNormalised(TQEffectInterface& effect, int32_t index, float normalised);
// Back to the normalised value. The host value is clamped to the parameter's range first (NaN reads
// as 0), and a step index is rounded to the nearest step.
float toNormalised(TQEffectInterface& effect, int32_t index, float hostValue);

} // namespace TQHostValue
