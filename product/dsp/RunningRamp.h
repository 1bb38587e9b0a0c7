#pragma once

#include "product/dsp/ChannelValues.h"
#include "product/dsp/ContextView.h"

// A ramped value as a stage consumes it: before each sample the increment is added, so sample j
// of a sub-block sees start + (j + 1) x increment, and the running value becomes the next start.
// Per-channel ramps hold one channel per lane; shared ramps are plain floats.
namespace VelmoranMC::Kernel {

template <class V> struct RunningRamp {
    V value{};
    V increment{};

    void load(const ContextView& view, int index, int channels = 1) {
        value = perChannel<V>(channels, [&](int k) { return view.rampStart(index + k); });
        increment = perChannel<V>(channels, [&](int k) { return view.rampIncrement(index + k); });
    }

    V next() {
        value += increment;
        return value;
    }

    void store(ContextView& view, int index, int channels = 1) const {
        for (int k = 0; k < channels; ++k)
            view.setRampStart(index + k, lane(value, k));
    }
};

} // namespace VelmoranMC::Kernel
