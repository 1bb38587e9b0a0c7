#pragma once

#include "product/dsp/ContextView.h"

// A ramped value as a stage consumes it: before each sample the increment is added, so sample j
// of a sub-block sees start + (j + 1) x increment, and the running value becomes the next start.
namespace VelmoranMC::Kernel {

struct RunningRamp {
    float value = 0.0f;
    float increment = 0.0f;

    void load(const ContextView& view, int index) {
        value = view.rampStart(index);
        increment = view.rampIncrement(index);
    }

    float next() {
        value += increment;
        return value;
    }

    void store(ContextView& view, int index) const { view.setRampStart(index, value); }
};

} // namespace VelmoranMC::Kernel
