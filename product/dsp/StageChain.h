#pragma once

#include <cstdint>
#include <cstring>

#include "product/dsp/ChannelValues.h"
#include "product/dsp/ContextView.h"
#include "product/dsp/DiscreteStage.h"
#include "product/dsp/LaneVector.h"
#include "product/dsp/MeterStage.h"
#include "product/dsp/OpticalStage.h"
#include "product/dsp/RunningRamp.h"
#include "product/dsp/SidechainFilter.h"
#include "product/dsp/StageRamps.h"
#include "product/dsp/TransformerStage.h"
#include "product/dsp/WorkBuffers.h"

// The stage chain over one sub-block: input transformer, sidechain high-passes, optical stage,
// stereo link, discrete stage, gain linking, line stage, output shaper and transformer, mix, level
// follower and meters, in this order for every frame. Every stage only looks back in time, so
// instead of running each stage over the whole sub-block in turn the chain runs a single frame
// loop in which each stage works one frame behind the one before it (runFrames). Each frame gets
// exactly the arithmetic of the stage order; the stages' feedback loops overlap in the processor,
// and every state stays in a local for the whole sub-block.
//
// This is the form for 3 to 8 channels, one channel per lane of a Float8 (see LaneVector.h); one
// and two channels have PairedChain, though this form takes them too.
namespace VelmoranMC::Kernel {

class StageChain {
    using V = Float8;

public:
    StageChain(ContextView& view, int32_t channels) : view_(view), channels_(channels) {
        using namespace Layout;
        const int C = channels_;
        input_.load(view, 0, C);
        sidechain_.load(view, C);
        optical_.load(view, C);
        discrete_.load(view, C);
        outputShaper_ = loadOutputShaper<V>(view, C);
        output_.load(view, 1, C);
        opticalMeterScale_ = staticPerChannel<V>(view, kStaticOpticalMeterScale, C);
        ramps_.load(view, C);
        follower_.load(view);
        needles_[0].load(view, 0);
        needles_[1].load(view, 1);
        select_[0] = meterSelect(view, 0);
        select_[1] = meterSelect(view, 1);
        linked_ = view.constantInt(kStaticLinkSwitch) != 0;
        inverseChannels_ = view.constant(kStaticInverseChannels);
        vuScale_ = view.constant(kStaticVUScale);
        for (int k = 1; k < Lanes<V>::kCount; ++k)
            setLane(afterFirstLane_, k, 1.0f);
    }

    // dry and keyIn hold the sub-block's input; afterwards dry holds the output and the other
    // buffers what the stages left in them.
    // outputs, when given, receive the output as well (the caller copies dry out otherwise).
    void run(const WorkBuffers& buffers, int32_t frames, float* const* outputs) {
        const bool keyIn = !(ramps_.keyIn.value == 0.0f && ramps_.keyIn.increment == 0.0f);
        const bool moving = !ramps_.settled();
        if (keyIn) {
            moving ? runFrames<true, true>(buffers, frames, outputs)
                   : runFrames<true, false>(buffers, frames, outputs);
        } else {
            moving ? runFrames<false, true>(buffers, frames, outputs)
                   : runFrames<false, false>(buffers, frames, outputs);
        }
    }

    void store() {
        using namespace Layout;
        const int C = channels_;
        input_.store(view_, 0, C);
        sidechain_.store(view_, C);
        optical_.store(view_, C);
        discrete_.store(view_, C);
        output_.store(view_, 1, C);
        ramps_.store(view_, C);
        follower_.store(view_);
        needles_[0].store(view_, 0);
        needles_[1].store(view_, 1);
        // Set here, cleared only by the effect.
        if (clipped_) view_.setOutputInt(kOutClipFlag, 1);
    }

private:
    // What one stage hands to the next, one frame later.
    struct FilterResult {
        V wet, key, detector;
    };
    struct OpticalResult {
        V wet, key, detector, gain;
    };
    struct DiscreteResult {
        V wet, gain, opticalGain;
    };
    struct OutputResult {
        V wet, discreteGain, opticalGain;
    };

    // The whole chain, software-pipelined: in iteration n the filters and input transformer work
    // on frame n, the optical stage on frame n - 1, the discrete stage on n - 2, the output
    // transformer and mix on n - 3 and the meters on n - 4. Every frame still passes the stages in
    // their order with exactly their arithmetic, but the five feedback loops no longer wait for
    // each other, so the processor runs them side by side.
    // kKeyIn: the key-in amount is not 0 somewhere in the sub-block; kMoving: some ramp moves.
    template <bool kKeyIn, bool kMoving>
    void runFrames(const WorkBuffers& buffers, int32_t frames, float* const* outputs) {
        float* __restrict const dry = buffers.dry->data;
        const float* __restrict const keyInput = buffers.keyIn->data;
        float* __restrict const keyFiltered = buffers.keyFiltered->data;
        float* __restrict const wetOut = buffers.wet->data;
        float* __restrict const opticalOut = buffers.opticalSide->data;
        float* __restrict const discreteOut = buffers.discreteSide->data;
        float* __restrict const meterOut = buffers.meterSource->data;
        // Working copies that the buffer writes cannot alias, so the states can stay in registers.
        TransformerStage<V> input = input_;
        SidechainFilter<V> sidechain = sidechain_;
        OpticalStage<V> optical = optical_;
        DiscreteStage<V> discrete = discrete_;
        const PolynomialShaper<V> outputShaper = outputShaper_;
        TransformerStage<V> output = output_;
        StageRamps<V> r = ramps_;
        // Both gain computers step the key-in ramp from the same start and see the same values;
        // the discrete stage's copy (r.keyIn) is the one stored.
        RunningRamp<float> opticalKeyIn = r.keyIn;
        LevelFollower follower = follower_;
        Needle needle1 = needles_[0], needle2 = needles_[1];
        const V linkLanes = afterFirstLane_;
        const V meterScale = opticalMeterScale_;
        // A link amount of 0 leaves every channel's gain as it is, exactly.
        const bool gainLinking = channels_ > 1 && !(r.link.value == 0.0f && r.link.increment == 0.0f);
        float* outputLanes[Lanes<V>::kCount] = {};
        if (outputs) {
            for (int k = 0; k < channels_; ++k)
                outputLanes[k] = outputs[k];
        }
        V peak{}; // largest output magnitude, for the clip flag
        FilterResult filtered{};
        OpticalResult optic{};
        DiscreteResult discreted{};
        OutputResult outputted{};

        for (int32_t n = 0; n < frames + 4; ++n) {
            if (n >= 4) {
                // Level follower, meter scaling, meter sources and needles.
                const int32_t m = n - 4;
                follower.process(laneSum(outputted.wet) * inverseChannels_);
                const V scaledWet = outputted.wet * vuScale_;
                const V scaledOptical = outputted.opticalGain * meterScale;
                const float source1 = meterSource(0, scaledWet, scaledOptical, outputted.discreteGain);
                const float source2 = meterSource(1, scaledWet, scaledOptical, outputted.discreteGain);
                needle1.process(source1);
                needle2.process(source2);
                storeFrame(wetOut, m, scaledWet);
                storeFrame(opticalOut, m, scaledOptical);
                meterOut[2 * m] = source1;
                meterOut[2 * m + 1] = source2;
            }
            if (n >= 3 && n < frames + 3) {
                // Output shaper and transformer, then the mix against the untouched input.
                const int32_t m = n - 3;
                outputted = {output.process(outputShaper.process(discreted.wet), step<kMoving>(r.outputGain)),
                             discreted.gain, discreted.opticalGain};
                const float mixAmount = step<kMoving>(r.mix);
                const float hardwireAmount = step<kMoving>(r.hardwire);
                const V x = loadFrame(dry, m);
                const V y = x + (outputted.wet - x) * mixAmount * hardwireAmount;
                storeFrame(dry, m, y);
                peak = atLeast(magnitude(y), peak);
                if (outputs) {
                    for (int k = 0; k < channels_; ++k)
                        outputLanes[k][m] = lane(y, k);
                }
            }
            if (n >= 2 && n < frames + 2) {
                // Stereo link, discrete gain computer, gain linking, audio path and line stage.
                const int32_t m = n - 2;
                V detector = optic.detector;
                V key = optic.key;
                if (linked_) {
                    // Stereo mode: the detector sees the channel average, the key its plain sum.
                    detector = broadcast<V>(laneSum(detector) * inverseChannels_);
                    key = broadcast<V>(laneSum(key));
                }
                storeFrame(keyFiltered, m, key);
                V gain = discrete.template gain<kKeyIn>(detector, key, broadcast<V>(step<kMoving>(r.keyIn)),
                                                        step<kMoving>(r.discreteThreshold));
                const float linkAmount = step<kMoving>(r.link);
                if (gainLinking) {
                    const V first = broadcast<V>(lane(gain, 0));
                    gain = linkLanes > 0.0f ? (first - gain) * linkAmount + gain : gain;
                }
                storeFrame(discreteOut, m, gain);
                const V makeup = step<kMoving>(r.discreteMakeup);
                const V in = step<kMoving>(r.discreteIn);
                discreted = {discrete.lineStage(discrete.apply(optic.wet, gain, makeup, in)), gain,
                             optic.gain};
            }
            if (n >= 1 && n <= frames) {
                // Optical gain computer and audio path, then the discrete detector's high-pass.
                const V threshold = step<kMoving>(r.opticalThreshold);
                const V gain = optical.template gain<kKeyIn>(
                    filtered.detector, filtered.key, broadcast<V>(step<kMoving>(opticalKeyIn)), threshold,
                    step<kMoving>(r.opticalDividerA), step<kMoving>(r.opticalDividerB));
                const V makeup = step<kMoving>(r.opticalMakeup);
                const V in = step<kMoving>(r.opticalIn);
                const V w = optical.apply(filtered.wet, gain, makeup, in);
                optic = {w, filtered.key, sidechain.discrete(w), gain};
            }
            if (n < frames) {
                // Input transformer, the key's and the optical detector's high-pass, detector low-pass.
                const V w = input.process(loadFrame(dry, n), step<kMoving>(r.inputGain));
                filtered = {w, sidechain.key(loadFrame(keyInput, n)), optical.detect(sidechain.optical(w))};
            }
        }

        input_ = input, sidechain_ = sidechain, optical_ = optical, discrete_ = discrete, output_ = output;
        ramps_ = r;
        follower_ = follower;
        needles_[0] = needle1, needles_[1] = needle2;
        for (int k = 0; k < channels_; ++k)
            clipped_ = clipped_ || lane(peak, k) > 1.0f;
    }

    V loadFrame(const float* buffer, int32_t n) const {
        V v{};
        for (int k = 0; k < channels_; ++k)
            setLane(v, k, buffer[n * channels_ + k]);
        return v;
    }

    void storeFrame(float* buffer, int32_t n, const V& v) const {
        for (int k = 0; k < channels_; ++k)
            buffer[n * channels_ + k] = lane(v, k);
    }

    // The channels added in order, first to last.
    float laneSum(const V& v) const {
        float sum = lane(v, 0);
        for (int k = 1; k < channels_; ++k)
            sum += lane(v, k);
        return sum;
    }

    // With two channels meter m shows channel m; otherwise the loudest channel or the deepest
    // gain reduction.
    float meterSource(int m, const V& wet, const V& opticalGain, const V& discreteGain) const {
        const int C = channels_;
        const int32_t select = select_[m];
        if (C == 2) {
            if (select == Layout::kMeterOptical) return lane(opticalGain, m);
            if (select == Layout::kMeterDiscrete) return lane(discreteGain, m);
            return lane(wet, m);
        }
        if (select == Layout::kMeterOutput) {
            float loudest = 0.0f;
            for (int k = 0; k < C; ++k)
                loudest = atLeast(magnitude(lane(wet, k)), loudest);
            return loudest;
        }
        const V& gain = select == Layout::kMeterOptical ? opticalGain : discreteGain;
        float deepest = 1.0f;
        for (int k = 0; k < C; ++k)
            deepest = atMost(lane(gain, k), deepest);
        return deepest;
    }

    ContextView& view_;
    const int channels_;
    TransformerStage<V> input_;
    SidechainFilter<V> sidechain_;
    OpticalStage<V> optical_;
    DiscreteStage<V> discrete_;
    PolynomialShaper<V> outputShaper_;
    TransformerStage<V> output_;
    V opticalMeterScale_{};
    V afterFirstLane_{}; // 1 in every lane but the first
    StageRamps<V> ramps_;
    LevelFollower follower_;
    Needle needles_[2];
    int32_t select_[2] = {};
    bool linked_ = false;
    bool clipped_ = false;
    float inverseChannels_ = 1.0f;
    float vuScale_ = 1.0f;
};

} // namespace VelmoranMC::Kernel
