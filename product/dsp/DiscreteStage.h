#pragma once

#include "product/dsp/ChannelValues.h"
#include "product/dsp/ContextView.h"
#include "product/dsp/KernelMath.h"
#include "product/dsp/PolynomialShaper.h"
#include "product/dsp/PowerOfTwo.h"

// Discrete stage: a VCA with an exponential gain law, a feedback detector, a ratio network with a
// knee, and a two-capacitor timing network (the second capacitor only charges in the
// programme-dependent "Dual" recovery). The fixed line-stage shaper follows it.
namespace VelmoranMC::Kernel {

template <class V> struct DiscreteStage {
    V detectorIn{}; // the stage In amount at the sub-block start, held for the whole sub-block
    V feedbackGain{};
    V timing1{};
    V timing2{};
    V line2Offset{};
    V line2Slope{};
    V line1Offset{};
    V line1Slope{};
    V charge1{};
    V charge2{};
    V leak11{};
    V leak21{};
    V leak12{};
    V leak22{};
    V ceiling{};
    V negatedGainScale{};
    V negatedDetectorScale{};
    V pairedScales{}; // the paired forms: the detector's scale in the lower half, the gain's in the upper
    PolynomialShaper<V> stageShaper;
    PolynomialShaper<V> lineShaper;

    void load(const ContextView& view, int channels) {
        using namespace Layout;
        auto each = [&](int base) { return staticPerChannel<V>(view, base, channels); };
        detectorIn = perChannel<V>(channels, [&](int k) { return view.rampStart(kRampDiscreteIn + k); });
        feedbackGain = outputPerChannel<V>(view, kOutFeedbackGain, channels);
        timing1 = perChannel<V>(channels, [&](int k) { return timingState(view.output(kOutTiming1 + k)); });
        timing2 = perChannel<V>(channels, [&](int k) { return timingState(view.output(kOutTiming2 + k)); });
        line2Offset = each(kStaticLine2Offset);
        line2Slope = each(kStaticLine2Slope);
        line1Offset = each(kStaticLine1Offset);
        line1Slope = each(kStaticLine1Slope);
        charge1 = each(kStaticCharge1);
        charge2 = each(kStaticCharge2);
        leak11 = each(kStaticLeak11);
        leak21 = each(kStaticLeak21);
        leak12 = each(kStaticLeak12);
        leak22 = each(kStaticLeak22);
        ceiling = broadcast<V>(view.constant(kStaticTargetCeiling));
        negatedGainScale = broadcast<V>(-view.constant(kStaticGainExponentScale));
        negatedDetectorScale = broadcast<V>(-view.constant(kStaticDetectorExponentScale));
        stageShaper = sharedShaper<V>(view, kStaticDiscreteShaper);
        lineShaper = sharedShaper<V>(view, kStaticLineShaper);
    }

    // Gain computer: d is the (possibly linked) detector signal, key the (possibly summed) filtered
    // key input, keyIn the shared key-in amount and threshold the detector scale of this frame.
    // Without kKeyIn the key-in amount is 0 for the whole sub-block, where the crossfade gives the
    // main level exactly and is left out. With kHalf (the paired forms' half width) both
    // exponentials run in one vector; the gain is in the lower half of the result.
    template <bool kKeyIn = true, int kHalf = 0> V gain(V d, V key, V keyIn, V threshold) {
        const V q = threshold * detectorIn * feedbackGain;
        V level = magnitude(q * d);
        if constexpr (kKeyIn) {
            const V keyLevel = magnitude(q * key);
            level = (keyLevel - level) * keyIn + level;
        } else {
            (void)key, (void)keyIn;
        }
        const V target =
            atLeast(atMost(level * line1Slope - line1Offset, level * line2Slope - line2Offset), V{});
        // The capacitors charge only while the target exceeds the stored voltage.
        const V current = atLeast(atMost(target, ceiling) - timing1 - timing2, V{});
        const V next1 = timing1 - (timing1 * leak11 + timing2 * leak21) + current * charge1;
        const V next2 = timing2 - (timing1 * leak12 + timing2 * leak22) + current * charge2;
        timing1 = next1;
        timing2 = next2;
        const V v = timing1 + timing2;
        // v x (-scale) is (-v) x scale exactly, one operation shorter. The timing states start
        // every sub-block inside their range (timingState) and the network keeps them there, so v
        // stays below 8 and both exponents within range: no clamp in the feedback loop.
        if constexpr (kHalf > 0) {
            // The detector's exponential in the lower half, where the next frame's loop wants it.
            const V both = exponentialInRange(lowerHalfTwice<kHalf>(v) * pairedScales);
            feedbackGain = both;
            return upperHalfDown<kHalf>(both);
        } else {
            feedbackGain = exponentialInRange(v * negatedDetectorScale);
            return exponentialInRange(v * negatedGainScale);
        }
    }

    // Audio path: the stage shaper acts before the gain here, then the In/Out crossfade by this
    // frame's In amount.
    V apply(V x, V g, V makeupGain, V in) {
        const V p = stageShaper.process(x);
        return (makeupGain * g * p - x) * in + x;
    }

    // The fixed line-stage shaper after the stage, on every sample, whatever the stage's switch.
    V lineStage(V x) const { return lineShaper.process(x); }

    void store(ContextView& view, int channels) const {
        using namespace Layout;
        storeOutputs(view, kOutFeedbackGain, channels, feedbackGain, 1.0f);
        for (int k = 0; k < channels; ++k) {
            view.setOutput(kOutTiming1 + k, timingState(lane(timing1, k)));
            view.setOutput(kOutTiming2 + k, timingState(lane(timing2, k)));
        }
    }

    // The capacitor voltages stay between a hair below 0 and the target ceiling (1.17); anything
    // outside [-0.5, 1.5] (or NaN) cannot come from the network and restarts from empty.
    static float timingState(float s) { return s >= -0.5f && s <= 1.5f ? s : 0.0f; }
};

} // namespace VelmoranMC::Kernel
