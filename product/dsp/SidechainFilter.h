#pragma once

#include "product/dsp/ChannelValues.h"
#include "product/dsp/ContextView.h"
#include "product/dsp/LatticeSection.h"

// The sidechain high-pass: one first-order section filters the key input, the optical detector
// and the discrete detector, each pass with a state of its own.
namespace VelmoranMC::Kernel {

template <class V> struct SidechainFilter {
    FirstOrderLattice<V> coefficients; // its state is unused
    V keyState{};
    V opticalState{};
    V discreteState{};

    void load(const ContextView& view, int channels) {
        using namespace Layout;
        loadSection(view, kStaticSidechainHighPass, channels, coefficients);
        keyState = outputPerChannel<V>(view, kOutKeySidechain, channels);
        opticalState = outputPerChannel<V>(view, kOutOpticalSidechain, channels);
        discreteState = outputPerChannel<V>(view, kOutDiscreteSidechain, channels);
    }

    V key(V x) { return pass(x, keyState); }
    V optical(V x) { return pass(x, opticalState); }
    V discrete(V x) { return pass(x, discreteState); }

    void store(ContextView& view, int channels) const {
        using namespace Layout;
        storeOutputs(view, kOutKeySidechain, channels, keyState, 0.0f);
        storeOutputs(view, kOutOpticalSidechain, channels, opticalState, 0.0f);
        storeOutputs(view, kOutDiscreteSidechain, channels, discreteState, 0.0f);
    }

private:
    V pass(V x, V& state) const {
        return firstOrderStep(x, state, coefficients.v0, coefficients.v1, coefficients.k1);
    }
};

} // namespace VelmoranMC::Kernel
