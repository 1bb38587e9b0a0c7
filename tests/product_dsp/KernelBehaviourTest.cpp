/*
 * Tests the kernel directly. KernelContext builds a context from KernelSettings, runs main and key
 * channels in given block sizes, and exposes outputs, static values and ramp starts. Later tests
 * load the optical, discrete and transformer stages from a ContextView on that context and call
 * their per-sample methods, which isolates one stage from the rest of the path. A least-squares
 * sine fit measures how much the input transformer distorts at low and mid frequencies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "KernelContext.h"
#include "effectrig/Signals.h"
#include "product/dsp/ContextView.h"
#include "product/dsp/DiscreteStage.h"
#include "product/dsp/OpticalStage.h"
#include "product/dsp/TransformerStage.h"

using namespace VelmoranMC;
using namespace VelmoranMC::Testing;
using namespace VelmoranMC::Layout;
using Channels = KernelContext::Channels;

namespace {

// The sample rate the signals and the sine fit assume.
constexpr double kFs = 48000.0;

// Builds two channels from separate signals.
Channels stereo(const std::vector<float>& left, const std::vector<float>& right) {
    return {left, right};
}

// Copies one signal to both channels.
Channels both(const std::vector<float>& x) {
    return {x, x};
}

// Transformer gains at 1, so the wet path passes a sine at unit gain.
void unityTransformers(KernelContext& k) {
    for (int c = 0; c < k.channels(); ++c) {
        // Settles both gain ramps of every channel at 1, so no ramp is in flight when audio
        // starts.
        k.settleRamp(kRampInputGain + c, 1.0f);
        k.settleRamp(kRampMakeupGain + c, 1.0f);
    }
}

} // namespace

// Setting hardwireIn to false puts the bypass out. The optical meter is selected on set 0 and the
// output meter on set 1, so both resting values are checked.
TEST(HardwireBypass, OutPassesTheInputBitForBitAndRestsTheStates) {
    KernelSettings s;
    s.hardwireIn = false;
    s.meterSelect[0] = kMeterOptical;
    s.meterSelect[1] = kMeterOutput;
    KernelContext k(s);
    // States are seeded with non-zero values, so finding them at rest afterwards shows the bypass
    // wrote them.
    for (int c = 0; c < 2; ++c) {
        k.setOutput(kOutTiming1 + c, 0.3f);
        k.setOutput(kOutTiming2 + c, 0.1f);
        k.setOutput(kOutLight + c, 0.5f);
    }
    k.setOutput(kOutLevelFollower, 0.4f);
    k.setOutput(kOutNeedlePosition + 1, 0.8f);
    std::vector<float> left = noise(0.9, 3000, 1);
    left[10] = -0.0f;
    const Channels x = stereo(left, sine(100.0, 0.5, kFs, 3000));
    // A loud key is supplied to show that it is ignored. Host blocks of 256 and 100 are used.
    const Channels out = k.run(x, both(noise(1.0, 3000, 2)), {256, 100});
    for (int c = 0; c < 2; ++c) {
        for (size_t n = 0; n < x[c].size(); ++n) {
            ASSERT_EQ(std::bit_cast<uint32_t>(out[c][n]), std::bit_cast<uint32_t>(x[c][n])) << c << " " << n;
        }
        EXPECT_EQ(k.output(kOutTiming1 + c), 0.0f);
        EXPECT_EQ(k.output(kOutTiming2 + c), 0.0f);
        // The light rests at the same floor that KeyInput and the stage test below expect.
        EXPECT_EQ(k.output(kOutLight + c), 4e-7f);
    }
    EXPECT_EQ(k.output(kOutNeedlePublished), 1.0f); // gain meter rests at 0 VU
    EXPECT_EQ(k.output(kOutNeedlePosition), 1.0f);
    // Unlike the gain meter's 1, the output meter rests at 0.
    EXPECT_EQ(k.output(kOutNeedlePublished + 1), 0.0f); // output meter rests at 0
    EXPECT_EQ(k.output(kOutNeedlePosition + 1), 0.0f);
    EXPECT_EQ(k.output(kOutNeedleVelocity), 0.0f);
    EXPECT_EQ(k.output(kOutLevelFollower), 0.0f);
}

TEST(Mix, ZeroGivesTheInputWhileMetersAndStatesKeepRunning) {
    KernelSettings s;
    // At mix 0 the output must match the input exactly, while the meters and detector states still
    // move.
    s.mix = 0.0;
    s.opticalThreshold = 20;
    KernelContext k(s);
    const Channels x = stereo(sine(300.0, 0.8, kFs, 24000), noise(0.8, 24000, 4));
    const Channels out = k.run(x, {}, {512});
    for (int c = 0; c < 2; ++c) {
        for (size_t n = 0; n < x[c].size(); ++n)
            ASSERT_EQ(out[c][n], x[c][n]) << c << " " << n;
        EXPECT_GT(k.output(kOutLight + c), 1e-4f);
        EXPECT_GT(k.output(kOutTiming1 + c), 0.01f);
    }
    EXPECT_GT(k.output(kOutNeedlePublished), 0.1f);
    EXPECT_GT(k.output(kOutLevelFollower), 0.01f);
}

TEST(DiscreteStage, GainReductionAppearsAboveThresholdAndGrowsWithTheRatio) {
    // The timing states hold the control voltage: the gain is exp(-v x 8.71).
    auto reduction = [](int ratio, double level) {
        KernelSettings s;
        // The optical stage is out, so only the discrete stage produces reduction.
        s.opticalIn = false;
        s.ratio = ratio;
        s.discreteThreshold = 12;
        KernelContext k(s);
        k.run(both(sine(1000.0, level, kFs, 48000)), {}, {512});
        // The sum of both timing states serves as the measure of the control voltage.
        return k.output(kOutTiming1) + k.output(kOutTiming2);
    };
    float previous = 0.0f;
    for (int ratio = 0; ratio <= 5; ++ratio) {
        EXPECT_EQ(reduction(ratio, 0.003), 0.0f) << ratio; // below the knee the capacitors stay empty
        const float v = reduction(ratio, 1.0);
        // Reduction must rise strictly with each ratio step from 0 to 5.
        EXPECT_GT(v, previous) << ratio;
        previous = v;
    }
    EXPECT_GT(previous, 0.3f);
}

TEST(OpticalStage, LouderProgrammeRaisesTheLightAndLowersTheGain) {
    auto gain = [](double level) {
        KernelSettings s;
        // The discrete stage is out, so the optical gain depends on level alone.
        s.discreteIn = false;
        s.opticalThreshold = 16;
        KernelContext k(s);
        k.run(both(sine(500.0, level, kFs, 48000)), {}, {512});
        return k.output(kOutPreviousOpticalGain);
    };
    const float quiet = gain(0.01), loud = gain(0.5), louder = gain(0.9);
    EXPECT_GT(quiet, loud);
    // Gain falls as level rises: 0.01, then 0.5, then 0.9.
    EXPECT_GT(loud, louder);
}

TEST(OpticalStage, SilenceSettlesTheLightAtItsFloorAndTheGainAtRest) {
    KernelSettings s;
    s.opticalThreshold = 20;
    KernelContext k(s);
    // Loud material first raises the light, so its return to the floor is meaningful.
    k.run(both(sine(500.0, 0.9, kFs, 24000)), {}, {512});
    ASSERT_GT(k.output(kOutLight), 1e-5f);
    k.run(both(silence(96000)), {}, {512});
    const float floor = k.staticValue(kStaticLightFloor);
    const float rest = 1.0f / k.staticValue(kStaticOpticalMeterScale); // 1 / (V + 1.02724)
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(k.output(kOutLight + c), floor);
        EXPECT_NEAR(k.output(kOutPreviousOpticalGain + c), rest, 0.002 * static_cast<double>(rest));
    }
}

TEST(StereoLink, LeftOnlySignalGivesBothChannelsTheSameGain) {
    for (bool stereoMode : {true, false}) {
        KernelSettings s;
        // With linking on, the silent right channel must copy the left's timing and needle. With
        // linking off, the right channel keeps timing 0, and its discrete meter reads higher than
        // the left's, which is reducing.
        s.stereo = stereoMode;
        s.meterSelect[0] = kMeterDiscrete;
        s.meterSelect[1] = kMeterDiscrete;
        KernelContext k(s);
        const Channels out = k.run(stereo(sine(700.0, 0.8, kFs, 24000), silence(24000)), {}, {512});
        const float left = k.output(kOutTiming1), right = k.output(kOutTiming1 + 1);
        EXPECT_GT(left, 0.01f);
        if (stereoMode) {
            EXPECT_EQ(left, right);
            EXPECT_EQ(k.output(kOutNeedlePublished), k.output(kOutNeedlePublished + 1));
        } else {
            EXPECT_EQ(right, 0.0f);
            EXPECT_LT(k.output(kOutNeedlePublished), k.output(kOutNeedlePublished + 1));
        }
    }
}

TEST(KeyInput, ReplacesTheDetectorSource) {
    auto states = [](const std::vector<float>& main, const std::vector<float>& key) {
        KernelSettings s;
        // A key value of 1 makes the key the detector source.
        s.keyIn = 1.0;
        s.opticalThreshold = 20;
        KernelContext k(s);
        k.run(both(main), both(key), {512});
        return std::pair{k.output(kOutLight), k.output(kOutTiming1)};
    };
    const int frames = 48000;
    // A silent key releases both stages however loud the programme is.
    const auto [silentLight, silentTiming] = states(sine(400.0, 0.9, kFs, frames), silence(frames));
    // This is the same light floor that the hardwire bypass rests at.
    EXPECT_EQ(silentLight, 4e-7f);
    EXPECT_EQ(silentTiming, 0.0f);
    // A loud key compresses quiet programme.
    const auto [keyLight, keyTiming] = states(sine(400.0, 0.01, kFs, frames), sine(400.0, 0.9, kFs, frames));
    EXPECT_GT(keyLight, 1e-5f);
    EXPECT_GT(keyTiming, 0.01f);
}

TEST(ClipFlag, SetAboveFullScaleOnly) {
    for (bool hardwire : {false, true}) {
        for (float peakValue : {1.0f, 1.0001f}) {
            KernelSettings s;
            // The flag is checked both with and without the hardwire.
            s.hardwireIn = hardwire;
            s.mix = 0.0;
            KernelContext k(s);
            std::vector<float> x = silence(600);
            // Using a negative peak shows the flag tests magnitude. At index 333 it falls in the
            // second 256-sample block.
            x[333] = -peakValue;
            k.run(stereo(silence(600), x), {}, {256});
            EXPECT_EQ(k.outputInt(kOutClipFlag), peakValue > 1.0f ? 1 : 0) << hardwire << " " << peakValue;
        }
    }
}

TEST(Meters, OutputNeedleRestsAtItsFloorOnSilence) {
    KernelSettings s;
    // A block size of 4096 matches the single host block used below.
    s.blockSize = 4096;
    KernelContext k(s);
    k.run(both(silence(20 * 48000)), {}, {4096});
    // Where the velocity step falls below half an ulp of 0.072.
    EXPECT_NEAR(k.output(kOutNeedlePublished), 0.0719854f, 5e-8f);
    EXPECT_NEAR(k.output(kOutNeedlePublished + 1), 0.0719854f, 5e-8f);
    // The needle settles just under 0.072, never on it.
    EXPECT_LT(k.output(kOutNeedlePublished), 0.072f);
}

TEST(Meters, OutputNeedleReadsZeroVUForASineAtTheReference) {
    KernelSettings s;
    s.opticalIn = false;
    s.discreteIn = false;
    KernelContext k(s);
    // Both stages are out and the transformers are at unity, so the needle sees the sine itself.
    unityTransformers(k);
    // The amplitude equals the reference, so the needle should read 1, which is 0 VU.
    const std::vector<float> x = sine(1000.0, s.vuReference, kFs, 10 * 48000);
    k.run(both(x), {}, {512});
    EXPECT_NEAR(k.output(kOutNeedlePublished), 1.0f, 0.02f);
    EXPECT_NEAR(k.output(kOutNeedlePublished + 1), 1.0f, 0.02f);
}

TEST(Meters, GainMetersShowNoReductionAsZeroVU) {
    KernelSettings s;
    s.meterSelect[0] = kMeterOptical;
    s.meterSelect[1] = kMeterDiscrete;
    KernelContext k(s);
    // On silence neither stage reduces, so both gain needles rest near 1.
    k.run(both(silence(10 * 48000)), {}, {512});
    EXPECT_NEAR(k.output(kOutNeedlePublished), 1.0f, 0.003f);
    EXPECT_NEAR(k.output(kOutNeedlePublished + 1), 1.0f, 0.003f);
}

TEST(Meters, NeedlePinsAtTheEndStop) {
    KernelSettings s;
    // With a reference of 0.01, a 0.9 sine is 90 times the reference and drives the needle to its
    // exact end stop of 1.485.
    s.vuReference = 0.01;
    KernelContext k(s);
    k.run(both(sine(1000.0, 0.9, kFs, 48000)), {}, {512});
    EXPECT_EQ(k.output(kOutNeedlePublished), 1.485f);
    k.run(both(silence(48000)), {}, {512});
    // One second of silence brings it back below 0.5.
    EXPECT_LT(k.output(kOutNeedlePublished), 0.5f);
}

TEST(StageSwitches, AStageAtOutIgnoresItsSettings) {
    auto run = [](int threshold, int ratio, int gainStep) {
        KernelSettings s;
        s.opticalIn = false;
        s.discreteIn = false;
        s.opticalThreshold = threshold;
        s.discreteThreshold = threshold;
        s.ratio = ratio;
        s.discreteGain = gainStep;
        KernelContext k(s);
        // The audio path crossfades by the In amount only; make-up gains do not reach the audio.
        return k.run(both(noise(0.9, 9000, 8)), {}, {512});
    };
    // Threshold 0, ratio step 0 and gain step 2, against threshold 23, ratio step 5 and gain step
    // 20.
    const Channels a = run(0, 0, 2);
    const Channels b = run(23, 5, 20);
    for (int c = 0; c < 2; ++c) {
        for (size_t n = 0; n < a[c].size(); ++n)
            ASSERT_EQ(a[c][n], b[c][n]);
    }
}

namespace {

// Members are initialised in declaration order, and view is built from context. context must stay
// declared before view, or view would read an unbuilt context.
struct StageFixture {
    KernelSettings settings;
    KernelContext context;
    Kernel::ContextView view;

    explicit StageFixture(KernelSettings s) : settings(s), context(s), view(context.context()) {}
};

} // namespace

TEST(StageSwitches, OpticalAndDiscreteOutReturnTheStageInput) {
    KernelSettings s;
    s.opticalIn = false;
    s.discreteIn = false;
    StageFixture f(s);
    Kernel::OpticalStage<float> optical;
    optical.load(f.view, 2);
    Kernel::DiscreteStage<float> discrete;
    discrete.load(f.view, 2);
    const std::vector<float> x = noise(3.0, 2000, 5);
    // Thresholds, divider and make-up as the fixture sets them; the In amount is 0.
    const float t = f.context.rampStart(kRampOpticalThreshold), a = f.context.rampStart(kRampOpticalDividerA);
    const float b = f.context.rampStart(kRampOpticalDividerB),
                makeup = f.context.rampStart(kRampOpticalMakeup);
    const float td = f.context.rampStart(kRampDiscreteThreshold), dm = f.context.rampStart(kRampDiscreteGain);
    for (float v : x) {
        // With the two arguments after the sample at 0, the gain does not depend on the sample.
        const float g = optical.gain(v, 0.0f, 0.0f, t, a, b);
        // With the In amount at 0, apply returns the input unchanged.
        EXPECT_EQ(optical.apply(v, g, makeup, 0.0f), v);
        EXPECT_EQ(optical.light, 4e-7f); // the detector sees nothing
        const float d = discrete.gain(v, 0.0f, 0.0f, td);
        // The discrete gain is exactly 1, and apply returns the input.
        EXPECT_EQ(d, 1.0f);
        EXPECT_EQ(discrete.apply(v, d, dm, 0.0f), v);
    }
}

namespace {

// What is left of y after removing its best-fitting sine at the frequency, relative to y (RMS).
double residualAfterFundamental(const std::vector<float>& y, double frequency, int from, int to) {
    // Sums for the least-squares fit of a·sin + b·cos at the given frequency over [from, to).
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (int n = from; n < to; ++n) {
        const double w = 2.0 * std::numbers::pi * frequency * n / kFs;
        ss += std::sin(w) * std::sin(w), sc += std::sin(w) * std::cos(w), cc += std::cos(w) * std::cos(w);
        ys += static_cast<double>(y[n]) * std::sin(w), yc += static_cast<double>(y[n]) * std::cos(w);
    }
    // The 2×2 normal equations are solved by Cramer's rule.
    const double det = ss * cc - sc * sc, a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double residual = 0, total = 0;
    for (int n = from; n < to; ++n) {
        const double w = 2.0 * std::numbers::pi * frequency * n / kFs;
        const double e = static_cast<double>(y[n]) - a * std::sin(w) - b * std::cos(w);
        residual += e * e, total += static_cast<double>(y[n]) * static_cast<double>(y[n]);
    }
    // Returns the root of the residual energy divided by the signal energy; for example, 0.01
    // means the unfitted part has 1% of the RMS.
    return std::sqrt(residual / total);
}

} // namespace

TEST(Transformer, FullScaleLowFrequencySaturatesTheInputTransformer) {
    struct Result {
        float deepestFactor; // smallest 1 - I^8
        double distortion;
    };
    auto drive = [](double frequency) {
        // The stage is loaded from default settings on channel 0 of 2.
        StageFixture f(KernelSettings{});
        Kernel::TransformerStage<float> input;
        input.load(f.view, 0, 2);
        const std::vector<float> x = sine(frequency, 1.0, kFs, 48000);
        std::vector<float> y(x.size());
        float deepest = 1.0f;
        for (size_t n = 0; n < x.size(); ++n) {
            // Before each sample, 1 − flux⁸ is computed as (flux²)⁴; its minimum tracks how deep
            // the saturation went.
            const float i2 = input.flux * input.flux;
            deepest = std::min(deepest, 1.0f - i2 * i2 * i2 * i2);
            y[n] = input.process(x[n], 1.0f);
        }
        // The fit starts at sample 12000 so the start-up transient is left out.
        return Result{deepest, residualAfterFundamental(y, frequency, 12000, 48000)};
    };
    const Result low = drive(20.0);
    const Result mid = drive(1000.0);
    // At 20 Hz the flux swings towards the clamp and the saturation bites around its peaks.
    EXPECT_LT(low.deepestFactor, 0.7f);
    // At 1 kHz the factor stays above 0.999, so there is almost no saturation.
    EXPECT_GT(mid.deepestFactor, 0.999f);
    EXPECT_GT(low.distortion, 0.003);
    // Distortion at 20 Hz must be at least ten times that at 1 kHz.
    EXPECT_GT(low.distortion, 10.0 * mid.distortion);
}

TEST(Transformer, FluxAtTheClampSilencesTheSample) {
    StageFixture f(KernelSettings{});
    Kernel::TransformerStage<float> input;
    input.load(f.view, 0, 2);
    // The flux is set at the clamp before the first sample, so the factor 1 − 1⁸ is exactly 0.
    input.flux = 1.0f;
    // (1 - 1^8) x = 0 enters the filters, whose states are empty.
    EXPECT_EQ(input.process(0.8f, 1.0f), 0.0f);
}
