#include "framework/runner/TQHostValue.h"

#include "framework/effect/TQEffectInterface.h"

namespace TQHostValue {

float fromNormalised(TQEffectInterface& effect, int32_t index, float normalised) {
    const int32_t steps = effect.getParameterSteps(index);
    if (steps < 2) return normalised;
    return static_cast<float>(effect.valueToStep(index, normalised));
}

float toNormalised(TQEffectInterface& effect, int32_t index, float hostValue) {
    const int32_t steps = effect.getParameterSteps(index);
    if (steps < 2) {
        if (!(hostValue >= 0.0f)) return 0.0f;
        return hostValue > 1.0f ? 1.0f : hostValue;
    }
    // Nearest step index (adding 0.5 and truncating), taken inside the range first so that the
    // conversion to an integer is always defined.
    float step = hostValue;
    if (!(step >= 0.0f)) step = 0.0f;
    if (step > static_cast<float>(steps - 1)) step = static_cast<float>(steps - 1);
    return effect.stepToValue(index, static_cast<int32_t>(step + 0.5f));
}

} // namespace TQHostValue
