#pragma once

#include <cstdint>
#include <vector>

#include "framework/effect/TQPlainRange.h"

class TQEffectInterface;

// What a control port carries for each parameter: the step index of a stepped parameter, the value
// in its unit of a continuous one with a plain range (so that hosts' generic controls and
// automation lanes read as the panel does), else the normalised value.
class LV2PortValues {
public:
    // Main thread: asks the effect once.
    explicit LV2PortValues(TQEffectInterface& effect);

    // Any thread; never blocks. Port values are clamped into the port's range (NaN reads as its
    // minimum) and a step index is rounded to the nearest step.
    float toPort(int32_t index, float normalised) const;
    float toNormalised(int32_t index, float portValue) const;

    float minimum(int32_t index) const;
    float maximum(int32_t index) const;
    // Null for a parameter without a plain range.
    const TQPlainRange* plainRange(int32_t index) const;

private:
    struct Port {
        bool plain = false;
        TQPlainRange range;
    };
    TQEffectInterface& effect_;
    std::vector<Port> ports_;
};
