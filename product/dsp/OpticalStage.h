#pragma once

#include "product/dsp/ContextView.h"
#include "product/dsp/InverseSqrt.h"
#include "product/dsp/KernelMath.h"
#include "product/dsp/LatticeSection.h"
#include "product/dsp/PolynomialShaper.h"
#include "product/dsp/RunningRamp.h"

// Optical stage, one channel: a light-dependent resistor in a feedback loop. The detector sees
// the audio times the stage's own previous gain; the light charges and discharges with the square
// of the error, so attack and release follow the programme. The gain is the divider 1 / (L a + b).
namespace VelmoranMC::Kernel {

// Values every channel shares.
struct OpticalConstants {
    float driveScale;
    float driveOffset;
    float charge;
    float discharge;
    float lightFloor;
    PolynomialShaper shaper;

    static OpticalConstants load(const ContextView& view) {
        using namespace Layout;
        return {view.constant(kStaticDriveScale),
                view.constant(kStaticDriveOffset),
                view.constant(kStaticLightCharge),
                view.constant(kStaticLightDischarge),
                view.constant(kStaticLightFloor),
                {view.constant(kStaticOpticalShaper), view.constant(kStaticOpticalShaper + 1),
                 view.constant(kStaticOpticalShaper + 2), view.constant(kStaticOpticalShaper + 3),
                 view.constant(kStaticOpticalShaper + 4)}};
    }
};

struct OpticalChannel {
    SecondOrderLattice detector; // 5128 Hz low-pass, shared coefficients
    RunningRamp threshold;
    RunningRamp dividerA;
    RunningRamp dividerB;
    RunningRamp makeup;
    RunningRamp stageIn;
    float detectorIn = 0.0f; // the stage In amount at the sub-block start, held for the detector
    float previousGain = 1.0f;
    float light = 0.0f;

    void load(const ContextView& view, int k, int channels) {
        using namespace Layout;
        detector.v0 = view.constant(kStaticDetectorLowPass);
        detector.v1 = view.constant(kStaticDetectorLowPass + 1);
        detector.k1 = view.constant(kStaticDetectorLowPass + 2);
        detector.v2 = view.constant(kStaticDetectorLowPass + 3);
        detector.k2 = view.constant(kStaticDetectorLowPass + 4);
        detector.s1 = view.output(kOutDetectorLowPass + k);
        detector.s2 = view.output(kOutDetectorLowPass + channels + k);
        threshold.load(view, kRampOpticalThreshold + k);
        dividerA.load(view, kRampOpticalDividerA + k);
        dividerB.load(view, kRampOpticalDividerB + k);
        makeup.load(view, kRampOpticalMakeup + k);
        stageIn.load(view, kRampOpticalIn + k);
        detectorIn = stageIn.value;
        previousGain = view.output(kOutPreviousOpticalGain + k);
        light = view.output(kOutLight + k);
    }

    // Detector and gain computer: d is the main detector signal after the sidechain high-pass,
    // key the filtered key input, keyIn the shared key-in amount of this frame.
    float gain(float d, float key, float keyIn, const OpticalConstants& c) {
        d = detector.process(d);
        const float q = threshold.next() * detectorIn * previousGain;
        const float mainLevel = magnitude(q * d);
        const float keyLevel = magnitude(q * key);
        const float drive = ((keyLevel - mainLevel) * keyIn + mainLevel) * c.driveScale - c.driveOffset;
        const float error = atLeast(drive, 0.0f) - light;
        const float rate = error > 0.0f ? c.charge : -c.discharge;
        light = atLeast(light + rate * (error * error), c.lightFloor);
        const float den = light * dividerA.next() + dividerB.next();
        const float g = reciprocalEstimate(den);
        previousGain = g;
        return g;
    }

    // Audio path: gain and make-up, the stage's harmonic shaper, and the In/Out crossfade.
    float apply(float x, float g, const OpticalConstants& c) {
        const float makeupGain = makeup.next();
        const float in = stageIn.next();
        const float y = c.shaper.process(makeupGain * x * g);
        return (y - x) * in + x;
    }

    void store(ContextView& view, int k, int channels, const OpticalConstants& c) const {
        using namespace Layout;
        view.setOutput(kOutDetectorLowPass + k, finiteOr(detector.s1, 0.0f));
        view.setOutput(kOutDetectorLowPass + channels + k, finiteOr(detector.s2, 0.0f));
        threshold.store(view, kRampOpticalThreshold + k);
        dividerA.store(view, kRampOpticalDividerA + k);
        dividerB.store(view, kRampOpticalDividerB + k);
        makeup.store(view, kRampOpticalMakeup + k);
        stageIn.store(view, kRampOpticalIn + k);
        view.setOutput(kOutPreviousOpticalGain + k, finiteOr(previousGain, 1.0f));
        view.setOutput(kOutLight + k, finiteOr(light, c.lightFloor));
    }
};

} // namespace VelmoranMC::Kernel
