/*
 * Bundles the fourteen ramped values the stage chain reads, ten of type V and four plain floats,
 * so they can be taken from the context view and put back as one unit. A caller loads them with
 * load, lets the chain step them, and then writes them back with store using the same channel
 * count. load and store name the same layout slot for each member, so each ramp returns to the
 * place it came from. settled tells a caller whether any of them is still moving.
 */
#pragma once

#include "product/dsp/ContextView.h"
#include "product/dsp/DSPLayout.h"
#include "product/dsp/RunningRamp.h"

// Every ramped value the stage chain consumes, stepped by the chain in each stage's own frame.
namespace VelmoranMC::Kernel {

template <class V> struct StageRamps {
    // The ten V ramps are loaded and stored with the channel count, while the four float ramps
    // below take no channel count at all.
    RunningRamp<V> inputGain;
    RunningRamp<V> opticalThreshold;
    RunningRamp<V> opticalDividerA;
    RunningRamp<V> opticalDividerB;
    RunningRamp<V> opticalMakeup;
    RunningRamp<V> opticalIn;
    RunningRamp<V> discreteThreshold;
    RunningRamp<V> discreteMakeup;
    RunningRamp<V> discreteIn;
    RunningRamp<V> outputGain;
    RunningRamp<float> keyIn;
    RunningRamp<float> link;
    RunningRamp<float> mix;
    RunningRamp<float> hardwire;

    void load(const ContextView& view, int channels) {
        using namespace Layout;
        inputGain.load(view, kRampInputGain, channels);
        opticalThreshold.load(view, kRampOpticalThreshold, channels);
        opticalDividerA.load(view, kRampOpticalDividerA, channels);
        opticalDividerB.load(view, kRampOpticalDividerB, channels);
        opticalMakeup.load(view, kRampOpticalMakeup, channels);
        opticalIn.load(view, kRampOpticalIn, channels);
        discreteThreshold.load(view, kRampDiscreteThreshold, channels);
        // discreteMakeup lives in the kRampDiscreteGain slot and outputGain below in
        // kRampMakeupGain, and store repeats both pairings, so the names and the slots differ
        // without breaking the round trip.
        discreteMakeup.load(view, kRampDiscreteGain, channels);
        discreteIn.load(view, kRampDiscreteIn, channels);
        outputGain.load(view, kRampMakeupGain, channels);
        keyIn.load(view, kRampKeyIn);
        link.load(view, kRampLink);
        mix.load(view, kRampMix);
        hardwire.load(view, kRampHardwireBypass);
    }

    void store(ContextView& view, int channels) const {
        using namespace Layout;
        inputGain.store(view, kRampInputGain, channels);
        opticalThreshold.store(view, kRampOpticalThreshold, channels);
        opticalDividerA.store(view, kRampOpticalDividerA, channels);
        opticalDividerB.store(view, kRampOpticalDividerB, channels);
        opticalMakeup.store(view, kRampOpticalMakeup, channels);
        opticalIn.store(view, kRampOpticalIn, channels);
        discreteThreshold.store(view, kRampDiscreteThreshold, channels);
        discreteMakeup.store(view, kRampDiscreteGain, channels);
        discreteIn.store(view, kRampDiscreteIn, channels);
        outputGain.store(view, kRampMakeupGain, channels);
        keyIn.store(view, kRampKeyIn);
        link.store(view, kRampLink);
        mix.store(view, kRampMix);
        hardwire.store(view, kRampHardwireBypass);
    }

    // Outside a ramp segment's movement (the usual case between parameter changes) no value moves.
    bool settled() const {
        // Stops at the first ramp that is still moving, so a single moving ramp of either type, a
        // scalar such as hardwire included, makes the whole set unsettled.
        return inputGain.settled() && opticalThreshold.settled() && opticalDividerA.settled() &&
               opticalDividerB.settled() && opticalMakeup.settled() && opticalIn.settled() &&
               discreteThreshold.settled() && discreteMakeup.settled() && discreteIn.settled() &&
               outputGain.settled() && keyIn.settled() && link.settled() && mix.settled() &&
               hardwire.settled();
    }
};

} // namespace VelmoranMC::Kernel
