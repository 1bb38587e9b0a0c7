#pragma once

#include <cstdint>

#include "product/dsp/ContextView.h"
#include "product/dsp/DiscreteStage.h"
#include "product/dsp/MeterStage.h"
#include "product/dsp/OpticalStage.h"
#include "product/dsp/RunningRamp.h"
#include "product/dsp/SidechainFilter.h"
#include "product/dsp/TransformerStage.h"
#include "product/dsp/WorkBuffers.h"

// The stage chain over one sub-block. Every stage only looks back in time, so the chain runs frame
// by frame: for each frame all stages run in their fixed order (input transformer, sidechain
// high-pass, optical stage, stereo link, discrete stage, gain linking, line-stage and output
// shaper, output transformer, mix, level follower, meters). The result is the same as running each
// stage over the whole sub-block in turn, but the feedback loops of different stages overlap in
// the processor instead of following each other, and every state stays in a local for the whole
// sub-block.
//
// kFixed is the channel count of the fixed forms (1, 2) or 0 for the form taking 3 to 8 channels.
namespace VelmoranMC::Kernel {

template <int kFixed> class StageChain {
    static constexpr int kLanes = kFixed != 0 ? kFixed : Layout::kMaxChannels;

public:
    StageChain(ContextView& view, int32_t channels)
        : view_(view), channels_(kFixed != 0 ? kFixed : channels) {
        using namespace Layout;
        const int C = channels_;
        for (int k = 0; k < C; ++k) {
            Lane& lane = lanes_[k];
            lane.input.load(view, 0, k, C);
            lane.keyFilter.load(view, kOutKeySidechain, k, C);
            lane.opticalFilter.load(view, kOutOpticalSidechain, k, C);
            lane.optical.load(view, k, C);
            lane.discreteFilter.load(view, kOutDiscreteSidechain, k, C);
            lane.discrete.load(view, k);
            lane.outputShaper = loadOutputShaper(view, k);
            lane.output.load(view, 1, k, C);
            lane.opticalMeterScale = view.constant(kStaticOpticalMeterScale + k);
        }
        optical_ = OpticalConstants::load(view);
        discrete_ = DiscreteConstants::load(view);
        keyIn_.load(view, kRampKeyIn);
        link_.load(view, kRampLink);
        mix_.load(view, kRampMix);
        hardwire_.load(view, kRampHardwireBypass);
        follower_.load(view);
        needles_[0].load(view, 0);
        needles_[1].load(view, 1);
        select_[0] = meterSelect(view, 0);
        select_[1] = meterSelect(view, 1);
        linked_ = view.constantInt(kStaticLinkSwitch) != 0;
        inverseChannels_ = view.constant(kStaticInverseChannels);
        vuScale_ = view.constant(kStaticVUScale);
    }

    // dry and keyIn hold the sub-block's input; afterwards dry holds the output and the other
    // buffers what the stages left in them.
    void run(const WorkBuffers& buffers, int32_t frames) {
        const int C = channels_;
        float* const dry = buffers.dry->data;
        const float* const keyInput = buffers.keyIn->data;
        float* const keyFiltered = buffers.keyFiltered->data;
        float* const wetOut = buffers.wet->data;
        float* const opticalOut = buffers.opticalSide->data;
        float* const discreteOut = buffers.discreteSide->data;
        float* const meterOut = buffers.meterSource->data;

        for (int32_t n = 0; n < frames; ++n) {
            const int32_t frame = n * C;
            const float keyIn = keyIn_.next();
            float wet[kLanes] = {};
            float key[kLanes] = {};
            float opticalGain[kLanes] = {};
            float detector[kLanes] = {};
            float discreteGain[kLanes] = {};

            for (int k = 0; k < C; ++k) {
                Lane& lane = lanes_[k];
                float w = lane.input.process(dry[frame + k]);
                key[k] = lane.keyFilter.process(keyInput[frame + k]);
                opticalGain[k] = lane.optical.gain(lane.opticalFilter.process(w), key[k], keyIn, optical_);
                w = lane.optical.apply(w, opticalGain[k], optical_);
                detector[k] = lane.discreteFilter.process(w);
                wet[k] = w;
            }

            if (linked_) linkDetectors(detector, key);

            for (int k = 0; k < C; ++k) {
                discreteGain[k] = lanes_[k].discrete.gain(detector[k], key[k], keyIn, discrete_);
            }

            const float link = link_.next();
            for (int k = 1; k < C; ++k)
                discreteGain[k] = (discreteGain[0] - discreteGain[k]) * link + discreteGain[k];

            for (int k = 0; k < C; ++k) {
                Lane& lane = lanes_[k];
                float w = lane.discrete.apply(wet[k], discreteGain[k], discrete_);
                w = discrete_.lineShaper.process(w);
                w = lane.outputShaper.process(w);
                wet[k] = lane.output.process(w);
            }

            const float mix = mix_.next();
            const float hardwire = hardwire_.next();
            for (int k = 0; k < C; ++k) {
                const float x = dry[frame + k];
                dry[frame + k] = x + (wet[k] - x) * mix * hardwire;
            }

            float sum = wet[0];
            for (int k = 1; k < C; ++k)
                sum += wet[k];
            follower_.process(sum * inverseChannels_);

            for (int k = 0; k < C; ++k) {
                wet[k] = wet[k] * vuScale_;
                opticalGain[k] = opticalGain[k] * lanes_[k].opticalMeterScale;
            }

            float source[2];
            for (int m = 0; m < 2; ++m)
                source[m] = meterSource(m, wet, opticalGain, discreteGain);
            needles_[0].process(source[0]);
            needles_[1].process(source[1]);

            for (int k = 0; k < C; ++k) {
                keyFiltered[frame + k] = key[k];
                wetOut[frame + k] = wet[k];
                opticalOut[frame + k] = opticalGain[k];
                discreteOut[frame + k] = discreteGain[k];
            }
            meterOut[2 * n] = source[0];
            meterOut[2 * n + 1] = source[1];
        }
    }

    void store() {
        using namespace Layout;
        const int C = channels_;
        for (int k = 0; k < C; ++k) {
            const Lane& lane = lanes_[k];
            lane.input.store(view_, 0, k, C);
            lane.keyFilter.store(view_, kOutKeySidechain, k);
            lane.opticalFilter.store(view_, kOutOpticalSidechain, k);
            lane.optical.store(view_, k, C, optical_);
            lane.discreteFilter.store(view_, kOutDiscreteSidechain, k);
            lane.discrete.store(view_, k);
            lane.output.store(view_, 1, k, C);
        }
        keyIn_.store(view_, kRampKeyIn);
        link_.store(view_, kRampLink);
        mix_.store(view_, kRampMix);
        hardwire_.store(view_, kRampHardwireBypass);
        follower_.store(view_);
        needles_[0].store(view_, 0);
        needles_[1].store(view_, 1);
    }

private:
    struct Lane {
        TransformerChannel input;
        SidechainFilter keyFilter;
        SidechainFilter opticalFilter;
        OpticalChannel optical;
        SidechainFilter discreteFilter;
        DiscreteChannel discrete;
        PolynomialShaper outputShaper;
        TransformerChannel output;
        float opticalMeterScale = 1.0f;
    };

    // Stereo mode: the discrete detector sees the channel average, the key its plain sum.
    void linkDetectors(float* detector, float* key) const {
        const int C = channels_;
        float detectorSum = detector[0];
        float keySum = key[0];
        for (int k = 1; k < C; ++k) {
            detectorSum += detector[k];
            keySum += key[k];
        }
        const float average = detectorSum * inverseChannels_;
        for (int k = 0; k < C; ++k) {
            detector[k] = average;
            key[k] = keySum;
        }
    }

    // With two channels meter m shows channel m; otherwise the loudest channel or the deepest
    // gain reduction.
    float meterSource(int m, const float* wet, const float* opticalGain, const float* discreteGain) const {
        const int C = channels_;
        const int32_t select = select_[m];
        if (C == 2) {
            if (select == Layout::kMeterOptical) return opticalGain[m];
            if (select == Layout::kMeterDiscrete) return discreteGain[m];
            return wet[m];
        }
        if (select == Layout::kMeterOutput) {
            float loudest = 0.0f;
            for (int k = 0; k < C; ++k)
                loudest = atLeast(magnitude(wet[k]), loudest);
            return loudest;
        }
        const float* gain = select == Layout::kMeterOptical ? opticalGain : discreteGain;
        float deepest = 1.0f;
        for (int k = 0; k < C; ++k)
            deepest = atMost(gain[k], deepest);
        return deepest;
    }

    ContextView& view_;
    const int channels_;
    Lane lanes_[kLanes];
    OpticalConstants optical_{};
    DiscreteConstants discrete_{};
    RunningRamp keyIn_;
    RunningRamp link_;
    RunningRamp mix_;
    RunningRamp hardwire_;
    LevelFollower follower_;
    Needle needles_[2];
    int32_t select_[2] = {};
    bool linked_ = false;
    float inverseChannels_ = 1.0f;
    float vuScale_ = 1.0f;
};

} // namespace VelmoranMC::Kernel
