#pragma once

#include "product/dsp/ChannelValues.h"
#include "product/dsp/ContextView.h"
#include "product/dsp/LatticeSection.h"

// The sidechain high-pass: the same first-order section filters the key input, the optical
// detector and the discrete detector, each pass with states of its own.
namespace VelmoranMC::Kernel {

template <class V> struct SidechainFilter {
    FirstOrderLattice<V> section;

    // stateBase: the output words of this pass's states (key, optical or discrete).
    void load(const ContextView& view, int stateBase, int channels) {
        loadSection(view, Layout::kStaticSidechainHighPass, channels, section);
        section.s = outputPerChannel<V>(view, stateBase, channels);
    }

    V process(V x) { return section.process(x); }

    void store(ContextView& view, int stateBase, int channels) const {
        storeOutputs(view, stateBase, channels, section.s, 0.0f);
    }
};

} // namespace VelmoranMC::Kernel
