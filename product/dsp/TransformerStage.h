#pragma once

#include "product/dsp/ChannelValues.h"
#include "product/dsp/ContextView.h"
#include "product/dsp/KernelMath.h"
#include "product/dsp/LatticeSection.h"

// Transformer model: the magnetising flux saturates the input, a low-frequency high-pass and a
// high-frequency low-pass shape it, and the filtered signal drives the flux. Stage 0 is the input
// transformer, stage 1 the output transformer; the stage gain (ramp 8 x stage) is the caller's.
namespace VelmoranMC::Kernel {

template <class V> struct TransformerStage {
    FirstOrderLattice<V> highPass;
    SecondOrderLattice<V> lowPass;
    V fluxStep{}; // sensitivity x (1 / sample rate)
    V leak{};
    V flux{};

    void load(const ContextView& view, int stage, int channels) {
        using namespace Layout;
        loadSection(view, kStaticTransformerHighPass + 40 * stage, channels, highPass);
        loadSection(view, kStaticTransformerLowPass + 40 * stage, channels, lowPass);
        highPass.s = outputPerChannel<V>(view, kOutTransformerHighPass + 16 * stage, channels);
        lowPass.s1 = outputPerChannel<V>(view, kOutTransformerLowPass + 16 * stage, channels);
        lowPass.s2 = outputPerChannel<V>(view, kOutTransformerLowPass + 16 * stage + channels, channels);
        const float inverseRate = view.constant(kStaticInverseSampleRate);
        fluxStep = perChannel<V>(channels, [&](int k) {
            return view.constant(kStaticFluxSensitivity + 8 * stage + k) * inverseRate;
        });
        leak = broadcast<V>(view.constant(kStaticFluxLeak));
        flux = outputPerChannel<V>(view, kOutFlux + 8 * stage, channels);
    }

    V process(V x, V gain) {
        const V flux2 = flux * flux;
        const V flux4 = flux2 * flux2;
        const V flux8 = flux4 * flux4;
        const V y = lowPass.process(highPass.process((1.0f - flux8) * x));
        const V out = y * gain;
        flux = clampTo(flux - flux * leak + fluxStep * y, broadcast<V>(-1.0f), broadcast<V>(1.0f));
        return out;
    }

    void store(ContextView& view, int stage, int channels) const {
        using namespace Layout;
        storeOutputs(view, kOutTransformerHighPass + 16 * stage, channels, highPass.s, 0.0f);
        storeOutputs(view, kOutTransformerLowPass + 16 * stage, channels, lowPass.s1, 0.0f);
        storeOutputs(view, kOutTransformerLowPass + 16 * stage + channels, channels, lowPass.s2, 0.0f);
        storeOutputs(view, kOutFlux + 8 * stage, channels, flux, 0.0f);
    }

    // Every value of the stage from f(value of a, value of b): how the paired forms put two stages
    // into the halves of one and take them apart again.
    template <class F>
    static TransformerStage combine(const TransformerStage& a, const TransformerStage& b, F f) {
        TransformerStage c;
        c.highPass = {f(a.highPass.v0, b.highPass.v0), f(a.highPass.v1, b.highPass.v1),
                      f(a.highPass.k1, b.highPass.k1), f(a.highPass.s, b.highPass.s)};
        c.lowPass = {f(a.lowPass.v0, b.lowPass.v0), f(a.lowPass.v1, b.lowPass.v1),
                     f(a.lowPass.k1, b.lowPass.k1), f(a.lowPass.v2, b.lowPass.v2),
                     f(a.lowPass.k2, b.lowPass.k2), f(a.lowPass.s1, b.lowPass.s1),
                     f(a.lowPass.s2, b.lowPass.s2)};
        c.fluxStep = f(a.fluxStep, b.fluxStep);
        c.leak = f(a.leak, b.leak);
        c.flux = f(a.flux, b.flux);
        return c;
    }
};

// The static shaper in front of the output transformer. Its words come in groups of two, so
// channels beyond the second (which always follow set 1) use the first channel's values.
template <class V> inline PolynomialShaper<V> loadOutputShaper(const ContextView& view, int channels) {
    using namespace Layout;
    auto word = [&](int base) {
        return perChannel<V>(channels, [&](int k) { return view.constant(base + (k < 2 ? k : 0)); });
    };
    return {word(kStaticOutputShaperC1), word(kStaticOutputShaperC2), word(kStaticOutputShaperC3),
            word(kStaticOutputShaperLo), word(kStaticOutputShaperHi)};
}

} // namespace VelmoranMC::Kernel
