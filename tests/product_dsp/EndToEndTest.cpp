/*
 * Drives the whole effect through EffectRig: parameters are set by step or value, reset clears
 * states, and render splits main and key channels into the given host block sizes. Outputs, static
 * values and ramp positions are then read back. Each test compares rendered audio or read-back
 * states against a known reference, such as the input itself, a second rig, or a second run with
 * other settings.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>

#include "effectrig/EffectRig.h"
#include "effectrig/Signals.h"
#include "framework/dsp/TQDSPFloatHost.h"
#include "product/dsp/DSPLayout.h"
#include "product/effect/VelmoranMCImpl.h"
#include "product/effect/VelmoranMCParameters.h"

// The kernel driven by the real coefficient update through the native DSP host.
using namespace VelmoranMC;
using namespace VelmoranMC::Testing;
using Channels = EffectRig::Channels;
namespace L = VelmoranMC::Layout;

namespace {

// The sample rate shared by most tests here.
constexpr float kFs = 48000.0f;

// Copies one signal to both channels.
Channels both(const std::vector<float>& x) {
    return {x, x};
}

// Maps a set index, 0 or 1, and a per-set control to the effect's parameter.
int32_t setParameter(int32_t set, ChannelControl control) {
    return channelParameter(set, control);
}

// Both sets at once.
void setBoth(EffectRig& rig, ChannelControl control, int32_t step) {
    rig.setStep(setParameter(0, control), step);
    rig.setStep(setParameter(1, control), step);
}

// Step 0 of both bypass controls puts the optical and discrete stages out in both sets.
void stagesOut(EffectRig& rig) {
    setBoth(rig, kOpticalBypass, 0);
    setBoth(rig, kDiscreteBypass, 0);
}

} // namespace

TEST(EndToEnd, SubBlocksEndAtThePeriodBoundaryWithHostBlocksOfAnySize) {
    // 640 Hz with a maximum block of 128 gives a period of 32 samples.
    EffectRig rig(2, 640.0f, 128);
    ASSERT_EQ(rig.rampPeriod(), 32);
    // Kept at its default mix as the wet reference; the mix read-back below assumes that default
    // is fully wet, since it starts from 1.
    EffectRig wetOnly(2, 640.0f, 128);
    const int frames = 100 * 8;
    const Channels x = {noise(0.5, frames, 1), noise(0.5, frames, 2)};
    Channels mixed(2), wet(2);
    auto append = [](Channels& to, const Channels& part) {
        for (size_t c = 0; c < to.size(); ++c)
            to[c].insert(to[c].end(), part[c].begin(), part[c].end());
    };
    // Since 100 = 3 × 32 + 4, block k ends at 100(k+1) frames, which is 4(k+1) mod 32 into a
    // period. A result of 0 reads as 32, because a segment has just ended; for example, block 7
    // ends at 800 = 25 × 32.
    for (int block = 0; block < 8; ++block) {
        // The mix goes to 0 from the second block on, so a ramp runs across the following host
        // blocks.
        if (block == 1) rig.setValue(kMix, 0.0f);
        Channels part;
        for (const auto& channel : x)
            part.emplace_back(channel.begin() + 100 * block, channel.begin() + 100 * (block + 1));
        append(mixed, rig.render(part, {}, {100}));
        append(wet, wetOnly.render(part, {}, {100}));
        // 32, 32, 32, 4; then 28 to finish the running segment, and so on.
        EXPECT_EQ(rig.rampPosition(), 4 * (block + 1) % 32 == 0 ? 32 : 4 * (block + 1) % 32) << block;
    }
    // Mix, read back from every sample: it falls from 1 to 0 and never runs past either end.
    double previous = 1.0;
    for (int n = 0; n < frames; ++n) {
        const double dry = x[0][n], w = wet[0][n], out = mixed[0][n];
        // Where wet and dry nearly agree, the ratio below is ill-conditioned, so those samples are
        // skipped.
        if (std::fabs(w - dry) < 1e-3) continue;
        // The output is dry + m(wet − dry), so m is recovered per sample; for example, dry 0.2,
        // wet 0.6 and out 0.4 give m = 0.5.
        const double m = (out - dry) / (w - dry);
        ASSERT_GE(m, -1e-3) << n;
        // m never rises by more than the tolerance from one sample to the next.
        ASSERT_LE(m, previous + 1e-3) << n;
        previous = m;
    }
    EXPECT_LT(previous, 1e-3);
}

// Step 0 puts the hardwire bypass out. A −0 at sample 7 checks that the sign bit survives, since
// the comparison is on the bits. A loud key is supplied to show that it is ignored.
TEST(EndToEnd, HardwireBypassOutIsTheInputBitForBit) {
    EffectRig rig(2, kFs, 512);
    rig.setStep(kHardwireBypass, 0);
    rig.reset();
    std::vector<float> left = noise(0.9, 4096, 3);
    left[7] = -0.0f;
    const Channels x = {left, sine(440.0, 0.5, kFs, 4096)};
    const Channels out = rig.render(x, both(noise(1.0, 4096, 4)), {512, 100});
    for (int c = 0; c < 2; ++c) {
        for (size_t n = 0; n < x[c].size(); ++n) {
            ASSERT_EQ(std::bit_cast<uint32_t>(out[c][n]), std::bit_cast<uint32_t>(x[c][n])) << c << " " << n;
        }
        // The timing states rest at 0 and the light rests at its floor.
        EXPECT_EQ(rig.output(L::kOutTiming1 + c), 0.0f);
        EXPECT_EQ(rig.output(L::kOutTiming2 + c), 0.0f);
        EXPECT_EQ(rig.output(L::kOutLight + c), rig.staticValue(L::kStaticLightFloor));
    }
}

// At mix 0 the output must equal the input exactly, while the detector states still respond to the
// signal.
TEST(EndToEnd, MixZeroIsTheInputWhileMetersAndStatesKeepRunning) {
    EffectRig rig(2, kFs, 512);
    setBoth(rig, kOpticalThreshold, 20);
    setBoth(rig, kDiscreteThreshold, 20);
    rig.setValue(kMix, 0.0f);
    rig.reset();
    const Channels x = both(sine(300.0, 0.8, kFs, 48000));
    const Channels out = rig.render(x, {}, {512});
    for (size_t n = 0; n < x[0].size(); ++n)
        ASSERT_EQ(out[0][n], x[0][n]) << n;
    EXPECT_GT(rig.output(L::kOutLight), 1e-5f);
    EXPECT_GT(rig.output(L::kOutTiming1), 0.01f);
    EXPECT_LT(rig.effect().getOutputValueRaw(0), 0.95f); // a gain meter shows the reduction
}

TEST(EndToEnd, ClipLightAboveFullScaleOnly) {
    for (float peakValue : {1.0f, 1.0001f}) {
        EffectRig rig(2, kFs, 512);
        rig.setValue(kMix, 0.0f);
        rig.reset();
        std::vector<float> x = silence(1024);
        // 1.0 exactly must not light the clip light, while 1.0001 must give state 2.
        x[700] = peakValue;
        rig.render({silence(1024), x}, {}, {512});
        EXPECT_EQ(rig.effect().getLightState(0), peakValue > 1.0f ? 2 : 0) << peakValue;
        rig.reset(); // clears the light
        EXPECT_EQ(rig.effect().getLightState(0), 0);
    }
}

TEST(EndToEnd, SilenceSettlesTheLightAtItsFloorAndTheGainAtRest) {
    EffectRig rig(2, kFs, 512);
    setBoth(rig, kOpticalThreshold, 20);
    rig.reset();
    // Half a second of loud sine raises the light first, so its return to the floor is meaningful.
    rig.render(both(sine(500.0, 0.9, kFs, 24000)), {}, {512});
    ASSERT_GT(rig.output(L::kOutLight), 1e-5f);
    // Two seconds of silence then let the light and the gain settle.
    rig.render(both(silence(96000)), {}, {512});
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(rig.output(L::kOutLight + c), rig.staticValue(L::kStaticLightFloor));
        const float rest = 1.0f / rig.staticValue(L::kStaticOpticalMeterScale + c); // 1 / (V + 1.02724)
        EXPECT_NEAR(rig.output(L::kOutPreviousOpticalGain + c), rest, 0.002f * rest);
    }
}

TEST(EndToEnd, OutputMeterFloorOnSilenceAndZeroVUAtTheReference) {
    EffectRig rig(2, kFs, 4096);
    // Meter select step 2, with both stages out, so the needles follow the signal itself.
    setBoth(rig, kMeterSelect, 2);
    stagesOut(rig);
    rig.setValue(kVUReferenceLevel, 0.25f);
    rig.reset();
    // Twenty seconds of silence let the needle reach its floor.
    rig.render(both(silence(20 * 48000)), {}, {4096});
    // Where the velocity step falls below half an ulp of 0.072.
    EXPECT_NEAR(rig.output(L::kOutNeedlePublished), 0.0719854f, 5e-8f);
    EXPECT_NEAR(rig.effect().getOutputValueRaw(1), 0.0719854, 5e-8);
    // The sine's amplitude equals the 0.25 reference, so both needles should read 1, which is 0
    // VU.
    rig.render(both(sine(1000.0, 0.25, kFs, 10 * 48000)), {}, {4096});
    // The transformers' stage gains leave about +0.1 dB.
    EXPECT_NEAR(rig.effect().getOutputValueRaw(0), 1.0, 0.02);
    EXPECT_NEAR(rig.effect().getOutputValueRaw(1), 1.0, 0.02);
}

TEST(EndToEnd, StereoModeGivesALeftOnlySignalTheSameGainOnBothChannels) {
    EffectRig rig(2, kFs, 512);
    // Mode step 1 links the channels: the right channel is silent, yet both must get the same
    // timing and feedback gain.
    rig.setStep(kMode, 1);
    setBoth(rig, kDiscreteThreshold, 16);
    rig.reset();
    const Channels out = rig.render({sine(700.0, 0.8, kFs, 24000), silence(24000)}, {}, {512});
    EXPECT_GT(rig.output(L::kOutTiming1), 0.01f);
    EXPECT_EQ(rig.output(L::kOutTiming1), rig.output(L::kOutTiming1 + 1));
    EXPECT_EQ(rig.output(L::kOutFeedbackGain), rig.output(L::kOutFeedbackGain + 1));
}

TEST(EndToEnd, StagesAtOutReachZeroExactlyAndIgnoreTheirSettings) {
    // The same history is rendered with two very different settings. After the stages go out and
    // reset, the two outputs must be identical, which shows the stages' settings no longer reach
    // the audio.
    auto run = [](int threshold, int ratio) {
        EffectRig rig(2, kFs, 512);
        setBoth(rig, kOpticalThreshold, threshold);
        setBoth(rig, kDiscreteThreshold, threshold);
        setBoth(rig, kDiscreteRatio, ratio);
        rig.reset();
        rig.render(both(sine(200.0, 0.8, kFs, 4800)), {}, {512});
        stagesOut(rig);
        // Two periods: the ramps reach 0 and the next segment starts from exactly 0.
        rig.render(both(sine(200.0, 0.8, kFs, 3 * 2400)), {}, {512});
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(rig.rampStart(L::kRampOpticalIn + c), 0.0f);
            EXPECT_EQ(rig.rampStart(L::kRampDiscreteIn + c), 0.0f);
        }
        rig.reset(); // same states for both runs from here
        return rig.render(both(noise(0.9, 9600, 5)), {}, {512});
    };
    // Threshold 4 with ratio step 0, against threshold 22 with ratio step 5.
    const Channels a = run(4, 0);
    const Channels b = run(22, 5);
    for (size_t n = 0; n < a[0].size(); ++n)
        ASSERT_EQ(a[0][n], b[0][n]) << n;
}

TEST(EndToEnd, SilentKeyInputReleasesTheOpticalStage) {
    EffectRig rig(2, kFs, 512);
    setBoth(rig, kOpticalThreshold, 20);
    // A key value of 1 makes the key input feed the detectors, so a silent key must leave them at
    // rest despite a loud programme.
    rig.setValue(kKeyIn, 1.0f);
    rig.reset();
    rig.render(both(sine(400.0, 0.9, kFs, 48000)), both(silence(48000)), {512});
    EXPECT_EQ(rig.output(L::kOutLight), rig.staticValue(L::kStaticLightFloor));
    EXPECT_EQ(rig.output(L::kOutTiming1), 0.0f);
    // The same key, loud, compresses.
    rig.render(both(sine(400.0, 0.01, kFs, 48000)), both(sine(400.0, 0.9, kFs, 48000)), {512});
    EXPECT_GT(rig.output(L::kOutLight), 1e-5f);
}

TEST(EndToEnd, FullScaleLowFrequencyDrivesTheInputTransformerTowardsSaturation) {
    // The flux output is read once per 480-frame host block, 100 blocks for one second, so the
    // peak is over block ends, not over every sample.
    auto peakFlux = [](double frequency) {
        EffectRig rig(2, kFs, 512);
        stagesOut(rig);
        rig.reset();
        const Channels x = both(sine(frequency, 1.0, kFs, 48000));
        float peak = 0.0f;
        for (int block = 0; block < 48000 / 480; ++block) {
            Channels part;
            for (const auto& channel : x)
                part.emplace_back(channel.begin() + 480 * block, channel.begin() + 480 * (block + 1));
            rig.render(part, {}, {480});
            peak = std::max(peak, std::fabs(rig.output(L::kOutFlux)));
        }
        return peak;
    };
    // At 20 Hz the flux nears full swing; at 1 kHz it stays small.
    EXPECT_GT(peakFlux(20.0), 0.8f);
    EXPECT_LT(peakFlux(1000.0), 0.05f);
}

TEST(EndToEnd, EveryFactoryPresetStaysFiniteOnFullScaleNoise) {
    EffectRig names(2, kFs, 512);
    const std::vector<std::string> presets = names.factoryPresetNames();
    // The preset count is fixed, so an added or lost preset fails here.
    ASSERT_EQ(presets.size(), 31u);
    for (const std::string& preset : presets) {
        EffectRig rig(2, kFs, 512);
        ASSERT_TRUE(rig.loadFactoryPreset(preset)) << preset;
        rig.reset();
        // Full-scale noise feeds both main and key with mixed block sizes of 512 and 333. Every
        // preset must stay finite and not fall silent.
        const Channels out = rig.render({noise(1.0, 48000, 11), noise(1.0, 48000, 12)},
                                        {noise(1.0, 48000, 13), noise(1.0, 48000, 14)}, {512, 333});
        EXPECT_TRUE(allFinite(out[0]) && allFinite(out[1])) << preset;
        EXPECT_GT(rms(out[0]), 0.01) << preset;
        // Every output index below kOutClipFlag is checked.
        for (int i = 0; i < L::kOutClipFlag; ++i)
            ASSERT_TRUE(std::isfinite(rig.output(i))) << preset << " " << i;
    }
}

// A host call longer than the block the scratch memories were sized for runs as several blocks,
// with the same result as the host splitting it itself.
TEST(KernelEndToEnd, OversizedHostBlockRunsAsSeveralBlocks) {
    // 4 × 256 + 77 = 1101 frames. One rig gets them as a single host call; the other gets four
    // 256-frame blocks and one of 77.
    const Channels x = both(noise(0.8, 4 * 256 + 77, 11));
    EffectRig whole(2, kFs, 256);
    EffectRig split(2, kFs, 256);
    ASSERT_TRUE(whole.loadFactoryPreset(whole.factoryPresetNames().front()));
    ASSERT_TRUE(split.loadFactoryPreset(split.factoryPresetNames().front()));
    const Channels one = whole.render(x, {}, {4 * 256 + 77});
    const Channels many = split.render(x, {}, {256});
    ASSERT_EQ(one.size(), many.size());
    for (size_t c = 0; c < one.size(); ++c)
        EXPECT_EQ(one[c], many[c]) << "channel " << c;
}
