#pragma once

#include <bit>
#include <cstdint>

#include "product/dsp/ChannelValues.h"
#include "product/dsp/ContextView.h"
#include "product/dsp/LaneVector.h"

// A ramped value as a stage consumes it: before each sample the increment is added, so sample j
// of a sub-block sees start + (j + 1) x increment, and the running value becomes the next start.
// Per-channel ramps hold one channel per lane; shared ramps are plain floats.
namespace VelmoranMC::Kernel {

template <class V> struct RunningRamp {
    V value{};
    V increment{};

    void load(const ContextView& view, int index, int channels = 1) {
        value = wordsPerChannel<V>(view.rampStartWords() + index, channels);
        increment = wordsPerChannel<V>(view.rampIncrementWords() + index, channels);
    }

    V next() {
        value += increment;
        return value;
    }

    // Adding a zero increment changes nothing (a start of -0 would become +0, so it does not
    // count as settled).
    bool settled() const {
        const auto moving = (increment != 0.0f) | ((value == 0.0f) & (bitsOf(value) != 0u));
        if constexpr (Lanes<V>::kCount == 1) {
            return !moving;
        } else {
            auto any = moving[0];
            for (int k = 1; k < Lanes<V>::kCount; ++k)
                any |= moving[k];
            return any == 0;
        }
    }

    void store(ContextView& view, int index, int channels = 1) const {
        storeWordsPerChannel(view.rampStartWords() + index, channels, value);
    }
};

// This sample's value; with every ramp of the sub-block settled (kMoving false) the start is the
// value of every sample and nothing is added.
template <bool kMoving, class V> inline V step(RunningRamp<V>& ramp) {
    if constexpr (kMoving) {
        return ramp.next();
    } else {
        return ramp.value;
    }
}

} // namespace VelmoranMC::Kernel
