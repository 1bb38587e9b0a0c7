#pragma once

#include "product/dsp/ChannelValues.h"
#include "product/dsp/ContextView.h"
#include "product/dsp/InverseSqrt.h"
#include "product/dsp/KernelMath.h"
#include "product/dsp/LatticeSection.h"
#include "product/dsp/PolynomialShaper.h"

// Optical stage: a light-dependent resistor in a feedback loop. The detector sees the audio times
// the stage's own previous gain; the light charges and discharges with the square of the error,
// so attack and release follow the programme. The gain is the divider 1 / (L a + b). The stage is
// never linked across channels.
namespace VelmoranMC::Kernel {

template <class V> struct OpticalStage {
    SecondOrderLattice<V> detector; // 5128 Hz low-pass, the same coefficients for every channel
    V detectorIn{}; // the stage In amount at the sub-block start, held for the whole sub-block
    V previousGain{};
    V light{};
    V driveScale{};
    V driveOffset{};
    V charge{};
    V discharge{}; // negated
    V lightFloor{};
    PolynomialShaper<V> shaper;

    void load(const ContextView& view, int channels) {
        using namespace Layout;
        auto shared = [&view](int index) { return broadcast<V>(view.constant(index)); };
        detector.v0 = shared(kStaticDetectorLowPass);
        detector.v1 = shared(kStaticDetectorLowPass + 1);
        detector.k1 = shared(kStaticDetectorLowPass + 2);
        detector.v2 = shared(kStaticDetectorLowPass + 3);
        detector.k2 = shared(kStaticDetectorLowPass + 4);
        detector.s1 = outputPerChannel<V>(view, kOutDetectorLowPass, channels);
        detector.s2 = outputPerChannel<V>(view, kOutDetectorLowPass + channels, channels);
        detectorIn = perChannel<V>(channels, [&](int k) { return view.rampStart(kRampOpticalIn + k); });
        previousGain = outputPerChannel<V>(view, kOutPreviousOpticalGain, channels);
        light = outputPerChannel<V>(view, kOutLight, channels);
        driveScale = shared(kStaticDriveScale);
        driveOffset = shared(kStaticDriveOffset);
        charge = shared(kStaticLightCharge);
        discharge = -shared(kStaticLightDischarge);
        lightFloor = shared(kStaticLightFloor);
        shaper = sharedShaper<V>(view, kStaticOpticalShaper);
    }

    // The detector's fixed low-pass, on the signal after the sidechain high-pass.
    V detect(V d) { return detector.process(d); }

    // Gain computer: d is the low-passed detector signal, key the filtered key input, keyIn the
    // shared key-in amount of this frame, threshold and the divider factors a, b this frame's
    // ramp values. Without kKeyIn the key-in amount is 0 for the whole sub-block, where the
    // crossfade gives the main level exactly and is left out.
    template <bool kKeyIn = true> V gain(V d, V key, V keyIn, V threshold, V dividerA, V dividerB) {
        const V q = threshold * detectorIn * previousGain;
        V level = magnitude(q * d);
        if constexpr (kKeyIn) {
            const V keyLevel = magnitude(q * key);
            level = (keyLevel - level) * keyIn + level;
        } else {
            (void)key, (void)keyIn;
        }
        const V drive = level * driveScale - driveOffset;
        const V error = atLeast(drive, V{}) - light;
        const V rate = error > 0.0f ? charge : discharge;
        light = atLeast(light + rate * (error * error), lightFloor);
        const V den = light * dividerA + dividerB;
        const V g = reciprocalEstimate(den);
        previousGain = g;
        return g;
    }

    // Audio path: gain and make-up, the stage's harmonic shaper, and the In/Out crossfade by this
    // frame's In amount.
    V apply(V x, V g, V makeupGain, V in) {
        const V y = shaper.process(makeupGain * x * g);
        return (y - x) * in + x;
    }

    void store(ContextView& view, int channels) const {
        using namespace Layout;
        storeOutputs(view, kOutDetectorLowPass, channels, detector.s1, 0.0f);
        storeOutputs(view, kOutDetectorLowPass + channels, channels, detector.s2, 0.0f);
        storeOutputs(view, kOutPreviousOpticalGain, channels, previousGain, 1.0f);
        storeOutputs(view, kOutLight, channels, light, lane(lightFloor, 0));
    }
};

} // namespace VelmoranMC::Kernel
