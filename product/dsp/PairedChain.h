#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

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

// The stage chain for one and two channels (H, the channel count, lanes per half of a Float4).
// Like StageChain it runs one software-pipelined frame loop in which each stage works some frames
// behind the one before it. Its speed is set by the stages' feedback loops, the discrete gain
// computer's above all, so the loop keeps them short and lets them run side by side:
// - Stages with the same arithmetic in the same loop pass share one vector, one in each half: the
//   input transformer (frame n, lower half) with the output transformer (frame n - 6, upper),
//   the optical detector's high-pass with the key's, and the discrete stage's two exponentials.
// - What follows a feedback loop works on its results a pass later, so no pass waits on its own
//   long chains; frames pass from stage to stage through the work buffers rather than registers
//   (the wet buffer carries the audio path, opticalSide and discreteSide each side chain,
//   keyFiltered the key), as in the stage-by-stage order.
// - What no feedback loop needs runs over the whole sub-block afterwards: the mix against the
//   input, the output copies, the clip test and the VU scale of the wet buffer.
// Every frame and channel still gets exactly the arithmetic of the stage order.
namespace VelmoranMC::Kernel {

template <int H> class PairedChain {
    static_assert(H == 1 || H == 2);
    using V = Float4;

public:
    explicit PairedChain(ContextView& view) : view_(view) {
        using namespace Layout;
        TransformerStage<V> input, output;
        input.load(view, 0, H);
        output.load(view, 1, H);
        transformers_ =
            TransformerStage<V>::combine(input, output, [](V a, V b) { return joinHalves<H>(a, b); });
        sidechain_.load(view, H);
        const FirstOrderLattice<V>& c = sidechain_.coefficients;
        highPasses_ = {lowerHalfTwice<H>(c.v0), lowerHalfTwice<H>(c.v1), lowerHalfTwice<H>(c.k1),
                       joinHalves<H>(sidechain_.opticalState, sidechain_.keyState)};
        optical_.load(view, H);
        discrete_.load(view, H);
        discrete_.pairedScales = joinHalves<H>(discrete_.negatedDetectorScale, discrete_.negatedGainScale);
        outputShaper_ = loadOutputShaper<V>(view, H);
        opticalMeterScale_ = staticPerChannel<V>(view, kStaticOpticalMeterScale, H);
        ramps_.load(view, H);
        follower_.load(view);
        needles_.load(view);
        for (int meter = 0; meter < 2; ++meter) {
            const int32_t select = meterSelect(view, meter);
            opticalMeters_[meter] = select == kMeterOptical ? -1 : 0;
            discreteMeters_[meter] = select == kMeterDiscrete ? -1 : 0;
        }
        linked_ = view.constantInt(kStaticLinkSwitch) != 0;
        inverseChannels_ = view.constant(kStaticInverseChannels);
        vuScale_ = view.constant(kStaticVUScale);
    }

    // dry and keyIn hold the sub-block's input; afterwards dry holds the output and the other
    // buffers what the stages left in them. outputs, when given, receive the output as well.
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
        transformers_.store(view_, 0, H);
        TransformerStage<V>::combine(transformers_, transformers_, [](V a, V) {
            return upperHalfDown<H>(a);
        }).store(view_, 1, H);
        sidechain_.opticalState = highPasses_.s;
        sidechain_.keyState = upperHalfDown<H>(highPasses_.s);
        sidechain_.store(view_, H);
        optical_.store(view_, H);
        discrete_.store(view_, H);
        ramps_.store(view_, H);
        follower_.store(view_);
        needles_.store(view_);
        // Set here, cleared only by the effect.
        if (clipped_) view_.setOutputInt(kOutClipFlag, 1);
    }

private:
    // In loop pass n, in this order: the discrete gain computer on frame n - 4, the high-passes and
    // the detector low-pass on n - 1, the optical gain computer on n - 2, the optical audio path on
    // n - 3, the input transformer on n with the output transformer on n - 6, the discrete audio
    // path with the line stage and output shaper on n - 5, the meters on n - 7. Each stage reads
    // what the stage before it left in the buffers at least one pass earlier.
    template <bool kKeyIn, bool kMoving>
    void runFrames(const WorkBuffers& buffers, int32_t frames, float* const* outputs) {
        float* __restrict const dry = buffers.dry->data;
        const float* __restrict const keyInput = buffers.keyIn->data;
        float* __restrict const keyFiltered = buffers.keyFiltered->data;
        float* __restrict const wet = buffers.wet->data;
        float* __restrict const opticalSide = buffers.opticalSide->data;
        float* __restrict const discreteSide = buffers.discreteSide->data;
        float* __restrict const meterSource = buffers.meterSource->data;
        // Working copies that the buffer writes cannot alias, so the states can stay in registers.
        TransformerStage<V> transformers = transformers_;
        FirstOrderLattice<V> highPasses = highPasses_;
        V discreteHighPass = sidechain_.discreteState;
        const FirstOrderLattice<V> sidechain = sidechain_.coefficients;
        OpticalStage<V> optical = optical_;
        DiscreteStage<V> discrete = discrete_;
        const PolynomialShaper<V> outputShaper = outputShaper_;
        StageRamps<V> r = ramps_;
        // Both gain computers step the key-in ramp from the same start and see the same values;
        // the discrete stage's copy (r.keyIn) is the one stored.
        RunningRamp<float> opticalKeyIn = r.keyIn;
        LevelFollower follower = follower_;
        NeedlePair needles = needles_;
        const V meterScale = opticalMeterScale_;
        const V linkLanes{0.0f, 1.0f, 1.0f, 1.0f};
        // A link amount of 0 leaves every channel's gain as it is, exactly.
        const bool gainLinking = H > 1 && !(r.link.value == 0.0f && r.link.increment == 0.0f);
        const V settledGains = joinHalves<H>(r.inputGain.value, r.outputGain.value);
        const Int4 all = Int4{} - 1;

        // Discrete gain computer on frame m: stereo link, gains of both exponentials, gain linking.
        auto discreteGain = [&](int32_t m) {
            V detector = loadHalf<H>(discreteSide + H * m);
            V key = kKeyIn ? loadHalf<H>(keyFiltered + H * m) : V{};
            if (linked_) {
                // Stereo mode: the detector sees the channel average, the key its plain sum.
                detector = broadcast<V>(laneSum(detector) * inverseChannels_);
                if (kKeyIn) key = broadcast<V>(laneSum(key));
            }
            V gain = discrete.template gain<kKeyIn, H>(detector, key, broadcast<V>(step<kMoving>(r.keyIn)),
                                                       step<kMoving>(r.discreteThreshold));
            const float linkAmount = step<kMoving>(r.link);
            if (gainLinking) {
                const V first = broadcast<V>(gain[0]);
                gain = linkLanes > 0.0f ? (first - gain) * linkAmount + gain : gain;
            }
            storeHalf<H>(discreteSide + H * m, gain);
        };
        // Optical gain computer on frame m.
        auto opticalGain = [&](int32_t m) {
            const V threshold = step<kMoving>(r.opticalThreshold);
            const V key = kKeyIn ? loadHalf<H>(keyFiltered + H * m) : V{};
            const V gain = optical.template gain<kKeyIn>(
                loadHalf<H>(opticalSide + H * m), key, broadcast<V>(step<kMoving>(opticalKeyIn)), threshold,
                step<kMoving>(r.opticalDividerA), step<kMoving>(r.opticalDividerB));
            storeHalf<H>(opticalSide + H * m, gain);
        };
        // Input transformer on frame n (the input), output transformer on frame n - 6 (the output
        // shaper's result); a half whose frame lies outside the sub-block keeps its states.
        auto transform = [&](auto full, int32_t n, bool input, bool output) {
            V x{};
            if (input) x = loadHalf<H>(dry + H * n);
            if (output) x = withUpperHalf<H>(x, wet + H * (n - 6));
            V gains = settledGains;
            if constexpr (kMoving)
                gains = joinHalves<H>(input ? r.inputGain.next() : r.inputGain.value,
                                      output ? r.outputGain.next() : r.outputGain.value);
            V y;
            if constexpr (decltype(full)::value) {
                y = transformers.process(x, gains);
            } else {
                const TransformerStage<V> before = transformers;
                y = transformers.process(x, gains);
                const Int4 working = joinHalves<H>(input ? all : Int4{}, output ? all : Int4{});
                transformers = TransformerStage<V>::combine(transformers, before,
                                                            [working](V a, V b) { return working ? a : b; });
            }
            if (input) storeHalf<H>(wet + H * n, y);
            if (output) storeUpperHalf<H>(wet + H * (n - 6), y);
        };
        // On frame m: the optical detector's high-pass (lower half) beside the key's (upper half),
        // then the detector low-pass.
        auto highPass = [&](int32_t m) {
            const V filtered =
                highPasses.process(withUpperHalf<H>(loadHalf<H>(wet + H * m), keyInput + H * m));
            storeUpperHalf<H>(keyFiltered + H * m, filtered);
            storeHalf<H>(opticalSide + H * m, optical.detect(filtered));
        };
        // Optical audio path on frame m, then the discrete detector's high-pass.
        auto opticalPath = [&](int32_t m) {
            const V gain = loadHalf<H>(opticalSide + H * m);
            const V makeup = step<kMoving>(r.opticalMakeup);
            const V in = step<kMoving>(r.opticalIn);
            const V w = optical.apply(loadHalf<H>(wet + H * m), gain, makeup, in);
            storeHalf<H>(wet + H * m, w);
            storeHalf<H>(opticalSide + H * m, gain * meterScale);
            storeHalf<H>(discreteSide + H * m,
                         firstOrderStep(w, discreteHighPass, sidechain.v0, sidechain.v1, sidechain.k1));
        };
        // Discrete audio path on frame m, the line stage and the output transformer's shaper.
        auto discretePath = [&](int32_t m) {
            const V makeup = step<kMoving>(r.discreteMakeup);
            const V in = step<kMoving>(r.discreteIn);
            const V w =
                discrete.apply(loadHalf<H>(wet + H * m), loadHalf<H>(discreteSide + H * m), makeup, in);
            storeHalf<H>(wet + H * m, outputShaper.process(discrete.lineStage(w)));
        };
        // Level follower, meter sources and needles on frame m.
        auto meters = [&](int32_t m) {
            const V w = loadHalf<H>(wet + H * m);
            follower.process(laneSum(w) * inverseChannels_);
            const V source = meterSources(w * vuScale_, loadHalf<H>(opticalSide + H * m),
                                          loadHalf<H>(discreteSide + H * m));
            needles.process(source);
            storeHalf<2>(meterSource + 2 * m, source);
        };

        // One loop pass; kFull: every stage works (the passes between the pipeline's filling and
        // draining), otherwise only those whose frame lies in the sub-block. What follows a feedback
        // loop works one frame later, so no pass waits long for what it computed itself, and the
        // three loops alternate with that work in program order: the processor keeps only part of a
        // pass in flight, and a loop placed behind a long stretch of other work would start late.
        auto pass = [&](auto full, int32_t n) {
            constexpr bool kFull = decltype(full)::value;
            auto working = [&](int32_t lag) { return kFull || (n >= lag && n < frames + lag); };
            if (working(4)) discreteGain(n - 4);
            if (working(1)) highPass(n - 1);
            if (working(2)) opticalGain(n - 2);
            if (working(3)) opticalPath(n - 3);
            if (working(0) || working(6)) transform(full, n, working(0), working(6));
            if (working(5)) discretePath(n - 5);
            if (working(7)) meters(n - 7);
        };

        // Filling, every stage at work, draining.
        constexpr int32_t kDepth = 7;
        const int32_t passes = frames + kDepth;
        int32_t n = 0;
        for (; n < passes && !(n >= kDepth && n < frames); ++n)
            pass(std::false_type{}, n);
        for (; n < frames; ++n)
            pass(std::true_type{}, n);
        for (; n < passes; ++n)
            pass(std::false_type{}, n);

        finish<kMoving>(r, dry, wet, frames, outputs);

        transformers_ = transformers, highPasses_ = highPasses, sidechain_.discreteState = discreteHighPass;
        optical_ = optical, discrete_ = discrete;
        ramps_ = r;
        follower_ = follower;
        needles_ = needles;
    }

    // The mix against the untouched input, with the mix and hard-wire bypass ramps stepped per
    // frame; then the clip test, the output copies and the VU scale of the wet signal. Settled ramps
    // let the whole sub-block go through in vectors of eight samples.
    template <bool kMoving>
    void finish(StageRamps<V>& r, float* __restrict dry, float* __restrict wet, int32_t frames,
                float* const* outputs) {
        const int32_t count = H * frames;
        Int8 over{};
        int32_t i = 0;
        if constexpr (kMoving) {
            Int4 overFrame{};
            for (int32_t n = 0; n < frames; ++n) {
                const float mixAmount = r.mix.next();
                const float hardwireAmount = r.hardwire.next();
                const V x = loadHalf<H>(dry + H * n);
                const V y = x + (loadHalf<H>(wet + H * n) - x) * mixAmount * hardwireAmount;
                storeHalf<H>(dry + H * n, y);
                overFrame |= magnitude(y) > 1.0f;
            }
            over[0] = overFrame[0] | overFrame[1];
            i = count;
        } else {
            const float mixAmount = r.mix.value;
            const float hardwireAmount = r.hardwire.value;
            for (; i + 8 <= count; i += 8) {
                Float8 x, w;
                std::memcpy(&x, dry + i, sizeof x);
                std::memcpy(&w, wet + i, sizeof w);
                const Float8 y = x + (w - x) * mixAmount * hardwireAmount;
                std::memcpy(dry + i, &y, sizeof y);
                over |= magnitude(y) > 1.0f;
            }
            for (; i < count; ++i) {
                const float x = dry[i];
                const float y = x + (wet[i] - x) * mixAmount * hardwireAmount;
                dry[i] = y;
                over[0] |= magnitude(y) > 1.0f ? -1 : 0;
            }
        }
        for (int k = 0; k < 8; ++k)
            clipped_ = clipped_ || over[k] != 0;
        for (i = 0; i < count; ++i)
            wet[i] = wet[i] * vuScale_;
        if (outputs) {
            if constexpr (H == 2) {
                float* __restrict const left = outputs[0];
                float* __restrict const right = outputs[1];
                for (int32_t n = 0; n < frames; ++n) {
                    left[n] = dry[2 * n];
                    right[n] = dry[2 * n + 1];
                }
            } else {
                std::memcpy(outputs[0], dry, static_cast<size_t>(frames) * sizeof(float));
            }
        }
    }

    // The channels added in order, first to last.
    static float laneSum(const V& v) {
        if constexpr (H == 2) {
            return v[0] + v[1];
        } else {
            return v[0];
        }
    }

    // Meter 1's source in lane 0, meter 2's in lane 1. With two channels meter m shows channel m;
    // with one the loudest channel or the deepest gain reduction of that one.
    V meterSources(const V& wet, const V& opticalGain, const V& discreteGain) const {
        if constexpr (H == 2) {
            return opticalMeters_ ? opticalGain : (discreteMeters_ ? discreteGain : wet);
        } else {
            const V loudest = atLeast(magnitude(broadcast<V>(wet[0])), V{});
            const V opticalDeepest = atMost(broadcast<V>(opticalGain[0]), broadcast<V>(1.0f));
            const V discreteDeepest = atMost(broadcast<V>(discreteGain[0]), broadcast<V>(1.0f));
            return opticalMeters_ ? opticalDeepest : (discreteMeters_ ? discreteDeepest : loudest);
        }
    }

    ContextView& view_;
    TransformerStage<V> transformers_; // input in the lower half, output in the upper
    SidechainFilter<V> sidechain_;
    FirstOrderLattice<V> highPasses_; // optical detector in the lower half, key in the upper
    OpticalStage<V> optical_;
    DiscreteStage<V> discrete_;
    PolynomialShaper<V> outputShaper_;
    V opticalMeterScale_{};
    StageRamps<V> ramps_;
    LevelFollower follower_;
    NeedlePair needles_;
    Int4 opticalMeters_{}; // lane m: meter m reads the optical gain
    Int4 discreteMeters_{};
    bool linked_ = false;
    bool clipped_ = false;
    float inverseChannels_ = 1.0f;
    float vuScale_ = 1.0f;
};

} // namespace VelmoranMC::Kernel
