/*
 * Converts between the effect's normalised parameter values and the values its control ports
 * carry. The constructor asks the effect once per parameter whether it is continuous with a usable
 * plain range: the plain-value interface is present, there are fewer than two steps, a range is
 * reported, and its maximum is above its minimum. Every other method reads that record. It either
 * goes through the stored range or falls back to TQHostValue and the step count. minimum and
 * maximum supply the bounds that the Turtle writer gives each control port.
 */
#include "adapters/lv2/LV2PortValues.h"

#include "framework/effect/TQEffectInterface.h"
#include "framework/runner/TQHostValue.h"

LV2PortValues::LV2PortValues(TQEffectInterface& effect) : effect_(effect) {
    auto* plain = dynamic_cast<TQPlainValueInterface*>(&effect);
    const int32_t count = effect.getNumParameters();
    // A negative parameter count leaves the vector empty, so plainRange returns null for every
    // index.
    ports_.resize(static_cast<size_t>(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) {
        Port& port = ports_[static_cast<size_t>(i)];
        // A range whose maximum is not above its minimum is not used, and such a parameter falls
        // back to TQHostValue.
        port.plain = plain != nullptr && effect.getParameterSteps(i) < 2 &&
                     plain->getParameterPlainRange(i, port.range) && port.range.maximum > port.range.minimum;
    }
}

const TQPlainRange* LV2PortValues::plainRange(int32_t index) const {
    // An out-of-range index returns null, so the conversions and bounds fall back instead of
    // reading past the vector.
    if (index < 0 || static_cast<size_t>(index) >= ports_.size()) return nullptr;
    const Port& port = ports_[static_cast<size_t>(index)];
    return port.plain ? &port.range : nullptr;
}

float LV2PortValues::toPort(int32_t index, float normalised) const {
    if (const TQPlainRange* range = plainRange(index)) return static_cast<float>(range->toPlain(normalised));
    return TQHostValue::fromNormalised(effect_, index, normalised);
}

float LV2PortValues::toNormalised(int32_t index, float portValue) const {
    if (const TQPlainRange* range = plainRange(index)) {
        const auto value = static_cast<float>(range->toNormalised(portValue));
        // Only results above 1 are capped here.
        return value > 1.0f ? 1.0f : value;
    }
    return TQHostValue::toNormalised(effect_, index, portValue);
}

float LV2PortValues::minimum(int32_t index) const {
    if (const TQPlainRange* range = plainRange(index)) return static_cast<float>(range->minimum);
    return 0.0f;
}

float LV2PortValues::maximum(int32_t index) const {
    if (const TQPlainRange* range = plainRange(index)) return static_cast<float>(range->maximum);
    // Fallback bounds: a stepped parameter with 5 steps gives a maximum of 4, matching the step
    // index it carries; any other parameter gives 0..1.
    const int32_t steps = effect_.getParameterSteps(index);
    return steps >= 2 ? static_cast<float>(steps - 1) : 1.0f;
}
