#pragma once

#include "product/dsp/ContextView.h"
#include "product/dsp/KernelMath.h"
#include "product/dsp/PolynomialShaper.h"
#include "product/dsp/PowerOfTwo.h"
#include "product/dsp/RunningRamp.h"

// Discrete stage, one channel: a VCA with an exponential gain law, a feedback detector, a ratio
// network with a knee, and a two-capacitor timing network (the second capacitor only charges in
// the programme-dependent "Dual" recovery).
namespace VelmoranMC::Kernel {

struct DiscreteConstants {
    float ceiling;
    float gainScale;
    float detectorScale;
    PolynomialShaper stageShaper;
    PolynomialShaper lineShaper;

    static DiscreteConstants load(const ContextView& view) {
        using namespace Layout;
        auto shaper = [&view](int base) {
            return PolynomialShaper{view.constant(base), view.constant(base + 1), view.constant(base + 2),
                                    view.constant(base + 3), view.constant(base + 4)};
        };
        return {view.constant(kStaticTargetCeiling), view.constant(kStaticGainExponentScale),
                view.constant(kStaticDetectorExponentScale), shaper(kStaticDiscreteShaper),
                shaper(kStaticLineShaper)};
    }
};

struct DiscreteChannel {
    RunningRamp threshold;
    RunningRamp makeup;
    RunningRamp stageIn;
    float detectorIn = 0.0f; // the stage In amount at the sub-block start, held for the detector
    float feedbackGain = 1.0f;
    float timing1 = 0.0f;
    float timing2 = 0.0f;
    float line2Offset = 0.0f;
    float line2Slope = 0.0f;
    float line1Offset = 0.0f;
    float line1Slope = 0.0f;
    float charge1 = 0.0f;
    float charge2 = 0.0f;
    float leak11 = 0.0f;
    float leak21 = 0.0f;
    float leak12 = 0.0f;
    float leak22 = 0.0f;

    void load(const ContextView& view, int k) {
        using namespace Layout;
        threshold.load(view, kRampDiscreteThreshold + k);
        makeup.load(view, kRampDiscreteGain + k);
        stageIn.load(view, kRampDiscreteIn + k);
        detectorIn = stageIn.value;
        feedbackGain = view.output(kOutFeedbackGain + k);
        timing1 = view.output(kOutTiming1 + k);
        timing2 = view.output(kOutTiming2 + k);
        line2Offset = view.constant(kStaticLine2Offset + k);
        line2Slope = view.constant(kStaticLine2Slope + k);
        line1Offset = view.constant(kStaticLine1Offset + k);
        line1Slope = view.constant(kStaticLine1Slope + k);
        charge1 = view.constant(kStaticCharge1 + k);
        charge2 = view.constant(kStaticCharge2 + k);
        leak11 = view.constant(kStaticLeak11 + k);
        leak21 = view.constant(kStaticLeak21 + k);
        leak12 = view.constant(kStaticLeak12 + k);
        leak22 = view.constant(kStaticLeak22 + k);
    }

    // Gain computer: d is the (possibly linked) detector signal, key the (possibly summed) filtered
    // key input, keyIn the shared key-in amount of this frame.
    float gain(float d, float key, float keyIn, const DiscreteConstants& c) {
        const float q = threshold.next() * detectorIn * feedbackGain;
        const float mainLevel = magnitude(q * d);
        const float keyLevel = magnitude(q * key);
        const float level = (keyLevel - mainLevel) * keyIn + mainLevel;
        const float target =
            atLeast(atMost(level * line1Slope - line1Offset, level * line2Slope - line2Offset), 0.0f);
        // The capacitors charge only while the target exceeds the stored voltage.
        const float current = atLeast(atMost(target, c.ceiling) - timing1 - timing2, 0.0f);
        const float next1 = timing1 - (timing1 * leak11 + timing2 * leak21) + current * charge1;
        const float next2 = timing2 - (timing1 * leak12 + timing2 * leak22) + current * charge2;
        timing1 = next1;
        timing2 = next2;
        const float v = timing1 + timing2;
        feedbackGain = exponential(-v * c.detectorScale);
        return exponential(-v * c.gainScale);
    }

    // Audio path: the stage shaper acts before the gain here, then the In/Out crossfade.
    float apply(float x, float g, const DiscreteConstants& c) {
        const float makeupGain = makeup.next();
        const float in = stageIn.next();
        const float p = c.stageShaper.process(x);
        return (makeupGain * g * p - x) * in + x;
    }

    void store(ContextView& view, int k) const {
        using namespace Layout;
        threshold.store(view, kRampDiscreteThreshold + k);
        makeup.store(view, kRampDiscreteGain + k);
        stageIn.store(view, kRampDiscreteIn + k);
        view.setOutput(kOutFeedbackGain + k, finiteOr(feedbackGain, 1.0f));
        view.setOutput(kOutTiming1 + k, finiteOr(timing1, 0.0f));
        view.setOutput(kOutTiming2 + k, finiteOr(timing2, 0.0f));
    }
};

} // namespace VelmoranMC::Kernel
