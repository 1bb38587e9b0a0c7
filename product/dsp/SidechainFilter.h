#pragma once

#include "product/dsp/ContextView.h"
#include "product/dsp/KernelMath.h"
#include "product/dsp/LatticeSection.h"
#include "product/dsp/SectionLoading.h"

// The sidechain high-pass, one channel: the same first-order section filters the key input, the
// optical detector and the discrete detector, each with a state of its own.
namespace VelmoranMC::Kernel {

struct SidechainFilter {
    FirstOrderLattice section;

    // stateIndex: the output word of this pass's state (key, optical or discrete) + k.
    void load(const ContextView& view, int stateIndex, int k, int channels) {
        loadSection(view, Layout::kStaticSidechainHighPass, channels, k, section);
        section.s = view.output(stateIndex + k);
    }

    float process(float x) { return section.process(x); }

    void store(ContextView& view, int stateIndex, int k) const {
        view.setOutput(stateIndex + k, finiteOr(section.s, 0.0f));
    }
};

} // namespace VelmoranMC::Kernel
