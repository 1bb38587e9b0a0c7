#pragma once

#include "product/dsp/ContextView.h"
#include "product/dsp/KernelMath.h"
#include "product/dsp/LatticeSection.h"
#include "product/dsp/RunningRamp.h"
#include "product/dsp/SectionLoading.h"

// Transformer model, one channel: the magnetising flux saturates the input, a low-frequency
// high-pass and a high-frequency low-pass shape it, and the filtered signal drives the flux.
// Stage 0 is the input transformer, stage 1 the output transformer with its make-up gain.
namespace VelmoranMC::Kernel {

struct TransformerChannel {
    FirstOrderLattice highPass;
    SecondOrderLattice lowPass;
    float fluxStep = 0.0f; // sensitivity x (1 / sample rate)
    float leak = 0.0f;
    float flux = 0.0f;
    RunningRamp gain;

    void load(const ContextView& view, int stage, int k, int channels) {
        using namespace Layout;
        loadSection(view, kStaticTransformerHighPass + 40 * stage, channels, k, highPass);
        loadSection(view, kStaticTransformerLowPass + 40 * stage, channels, k, lowPass);
        highPass.s = view.output(kOutTransformerHighPass + 16 * stage + k);
        lowPass.s1 = view.output(kOutTransformerLowPass + 16 * stage + k);
        lowPass.s2 = view.output(kOutTransformerLowPass + 16 * stage + channels + k);
        fluxStep =
            view.constant(kStaticFluxSensitivity + 8 * stage + k) * view.constant(kStaticInverseSampleRate);
        leak = view.constant(kStaticFluxLeak);
        flux = view.output(kOutFlux + 8 * stage + k);
        gain.load(view, kRampStageGain + 8 * stage + k);
    }

    float process(float x) {
        const float flux2 = flux * flux;
        const float flux4 = flux2 * flux2;
        const float flux8 = flux4 * flux4;
        const float y = lowPass.process(highPass.process((1.0f - flux8) * x));
        const float out = y * gain.next();
        flux = clampTo(flux - flux * leak + fluxStep * y, -1.0f, 1.0f);
        return out;
    }

    void store(ContextView& view, int stage, int k, int channels) const {
        using namespace Layout;
        view.setOutput(kOutTransformerHighPass + 16 * stage + k, finiteOr(highPass.s, 0.0f));
        view.setOutput(kOutTransformerLowPass + 16 * stage + k, finiteOr(lowPass.s1, 0.0f));
        view.setOutput(kOutTransformerLowPass + 16 * stage + channels + k, finiteOr(lowPass.s2, 0.0f));
        view.setOutput(kOutFlux + 8 * stage + k, finiteOr(flux, 0.0f));
        gain.store(view, kRampStageGain + 8 * stage + k);
    }
};

// The static shaper in front of the output transformer. Its words come in groups of two, so
// channels beyond the second (which always follow set 1) use the first channel's values.
inline PolynomialShaper loadOutputShaper(const ContextView& view, int k) {
    using namespace Layout;
    const int slot = k < 2 ? k : 0;
    return {view.constant(kStaticOutputShaperC1 + slot), view.constant(kStaticOutputShaperC2 + slot),
            view.constant(kStaticOutputShaperC3 + slot), view.constant(kStaticOutputShaperLo + slot),
            view.constant(kStaticOutputShaperHi + slot)};
}

} // namespace VelmoranMC::Kernel
