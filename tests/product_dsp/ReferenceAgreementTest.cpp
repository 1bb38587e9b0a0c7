/*
 * Checks that the product's kernel callback gives the same bits as the stage-by-stage reference
 * callback, as the many-channel form, and as the build for the baseline instruction set. Each
 * scenario is a Case of settings, a host block pattern and phases. expectAgreement builds two
 * contexts from the same settings, applies each phase's ramp changes to both and feeds both the
 * same programme. expectSameRun then compares every output sample bitwise and a fixed set of field
 * words. The preset test builds its contexts from an EffectRig's field words after a warm-up and a
 * preset load.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "KernelContext.h"
#include "ReferenceKernel.h"
#include "effectrig/EffectRig.h"
#include "effectrig/Signals.h"
#include "product/dsp/Kernel.h"
#include "product/dsp/SubBlockWalk.h"
#include "product/dsp/VelmoranMCProcess.h"

using namespace VelmoranMC;
using namespace VelmoranMC::Testing;
using Layout::kFieldOutput;

namespace {

using Channels = KernelContext::Channels;

// Programme material that drives both stages: noise with a loud sine burst in the middle.
Channels programme(int channels, int frames, double level, uint32_t seed) {
    // Each channel gets its own noise seed (17 apart) and its own sine (220 Hz plus 110 Hz per
    // channel) at three times the noise level, added over the middle third only; for 3000 frames
    // the burst covers frames 1000 to 1999.
    Channels x;
    for (int k = 0; k < channels; ++k) {
        std::vector<float> n = noise(level, frames, seed + 17 * k);
        const std::vector<float> s = sine(220.0 + 110.0 * k, 3.0 * level, 48000.0, frames);
        for (int i = frames / 3; i < 2 * frames / 3; ++i)
            n[i] += s[i];
        x.push_back(std::move(n));
    }
    return x;
}

// A phase of a scenario: change some ramp targets, then run some frames.
struct Phase {
    // May be empty; expectAgreement then runs the phase with the ramp targets unchanged.
    std::function<void(KernelContext&)> change;
    int frames;
};

struct Case {
    std::string name;
    KernelSettings settings;
    std::vector<int32_t> blocks;
    std::vector<Phase> phases;
    // Level passed to programme for the key input, so the key's noise is at this level and its
    // burst at three times it.
    double keyLevel = 0.0;
};

// Compares raw words, not floats, so any difference in a state or ramp word fails. A size mismatch
// stops only this helper.
void expectSameWords(const KernelContext& a, const KernelContext& b, int field, const std::string& what) {
    const auto& x = a.field(field);
    const auto& y = b.field(field);
    ASSERT_EQ(x.size(), y.size());
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_EQ(x[i], y[i]) << what << ": field " << field << " word " << i;
}

void expectSameBits(const Channels& a, const Channels& b, const std::string& what) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
        ASSERT_EQ(a[k].size(), b[k].size());
        for (size_t n = 0; n < a[k].size(); ++n) {
            // Comparing bit patterns makes +0 against -0 a failure and lets two identical NaNs
            // match, neither of which float == would do.
            ASSERT_EQ(std::bit_cast<uint32_t>(a[k][n]), std::bit_cast<uint32_t>(b[k][n]))
                << what << ": channel " << k << " frame " << n << " " << a[k][n] << " vs " << b[k][n];
        }
    }
}

// Runs the same audio through both callbacks on their own contexts and compares every output
// sample and every ramp and state word afterwards.
void expectSameRun(KernelContext& fast, KernelContext& slow, const Channels& main, const Channels& key,
                   const std::vector<int32_t>& blocks, KernelContext::Callback product,
                   KernelContext::Callback reference, const std::string& what) {
    // Both contexts keep their state between calls, so each phase continues from where the
    // previous phase left off.
    const Channels a = fast.run(main, key, blocks, product);
    const Channels b = slow.run(main, key, blocks, reference);
    expectSameBits(a, b, what);
    // Only these field numbers are compared after the run; the other fields are not checked here.
    for (int field : {1, 2, 4, 7, 8, 9})
        expectSameWords(fast, slow, field, what);
}

// Runs the scenario through both callbacks, phase by phase.
void expectAgreement(const Case& c, KernelContext::Callback product, KernelContext::Callback reference) {
    KernelContext fast(c.settings);
    // The slow context is a copy of the fast one, so both start from identical words.
    KernelContext slow(fast);
    // The seed moves on each phase so every phase gets new audio; the key uses a seed 1000 higher
    // so it differs from the main input.
    uint32_t seed = 1;
    for (const Phase& phase : c.phases) {
        if (phase.change) {
            phase.change(fast);
            phase.change(slow);
        }
        const Channels main = programme(c.settings.channels, phase.frames, 0.3, seed);
        const Channels key = programme(c.settings.channels, phase.frames, c.keyLevel, seed + 1000);
        ++seed;
        expectSameRun(fast, slow, main, key, c.blocks, product, reference, c.name);
    }
}

// Starts from default KernelSettings and applies the edit, so each case lists only what it
// changes.
KernelSettings with(std::function<void(KernelSettings&)> edit) {
    KernelSettings s;
    edit(s);
    return s;
}

std::vector<Case> cases() {
    using namespace Layout;
    // Retargets the mix and the thresholds so that the next phase runs with ramps moving.
    auto moveMixAndThresholds = [](KernelContext& k) {
        k.setRampTarget(kRampMix, 0.4f);
        for (int c = 0; c < k.channels(); ++c)
            k.setRampTarget(kRampOpticalThreshold + c, 0.02f);
        k.setRampTarget(kRampDiscreteThreshold, 0.05f);
    };
    auto bypassOut = [](KernelContext& k) { k.setRampTarget(kRampHardwireBypass, 0.0f); };
    auto bypassIn = [](KernelContext& k) { k.setRampTarget(kRampHardwireBypass, 1.0f); };
    // Ramps both stages out on every channel, moves the key fully in and the link out.
    auto stagesOut = [](KernelContext& k) {
        for (int c = 0; c < k.channels(); ++c) {
            k.setRampTarget(kRampOpticalIn + c, 0.0f);
            k.setRampTarget(kRampDiscreteIn + c, 0.0f);
        }
        k.setRampTarget(kRampKeyIn, 1.0f);
        k.setRampTarget(kRampLink, 0.0f);
    };
    std::vector<Case> list;
    list.push_back(
        {"stereo linked", with([](auto&) {}), {512}, {{nullptr, 4096}, {moveMixAndThresholds, 6000}}});
    // Host blocks of 100, 37, 1 and 250 frames against a period of 32, so period boundaries fall
    // inside host blocks and single frames.
    list.push_back({"stereo dual mono, odd blocks, short period",
                    with([](auto& s) { s.stereo = false, s.period = 32, s.ratio = 0, s.recover = 5; }),
                    {100, 37, 1, 250},
                    {{nullptr, 3000}, {moveMixAndThresholds, 3000}, {stagesOut, 3000}}});
    list.push_back({"mono",
                    with([](auto& s) { s.channels = 1, s.transformer = 1, s.sidechainIn = true; }),
                    {64},
                    {{nullptr, 3000}, {moveMixAndThresholds, 3000}}});
    list.push_back({"three channels linked with key",
                    with([](auto& s) {
                        s.channels = 3, s.keyIn = 1.0, s.transformer = 2, s.meterSelect[0] = 0,
                        s.meterSelect[1] = 1;
                    }),
                    {333},
                    {{nullptr, 5000}, {stagesOut, 5000}},
                    0.5});
    list.push_back({"eight channels, gain meters",
                    with([](auto& s) {
                        s.channels = 8, s.stereo = false, s.meterSelect[0] = 1, s.meterSelect[1] = 0,
                        s.recover = 5, s.attack = 0;
                    }),
                    {128, 77},
                    {{nullptr, 3000}, {moveMixAndThresholds, 3000}}});
    list.push_back({"stereo key in, gain meters",
                    with([](auto& s) {
                        s.keyIn = 1.0, s.sidechainIn = true, s.meterSelect[0] = 0, s.meterSelect[1] = 1;
                    }),
                    {48},
                    {{nullptr, 3000}, {stagesOut, 3000}},
                    0.8});
    // Runs the hard-wire bypass ramp out and back in, so both the processing and the bypassed
    // paths of the callbacks and the ramp between them are compared.
    list.push_back({"hard-wire bypass out and back",
                    with([](auto& s) { s.period = 480; }),
                    {100, 300},
                    {{nullptr, 2000}, {bypassOut, 3000}, {bypassIn, 3000}}});
    return list;
}

} // namespace

TEST(ReferenceAgreement, KernelMatchesTheStageByStageReferenceBitForBit) {
    for (const Case& c : cases())
        expectAgreement(c, &processCallback, &referenceCallback);
}

// The effect's own coefficients for every factory preset, in mono and stereo, at the lowest,
// usual and highest rates and at several block sizes (host blocks of that size, shorter ones and
// single frames in turn). The preset replaces the defaults after a first stretch of audio, so the
// states are under way and every ramp moves over the first period before it settles.
TEST(ReferenceAgreement, EveryFactoryPresetAtEveryRateAndBlockSize) {
    // The count is fixed, so adding or removing a factory preset fails this test until it is
    // updated.
    const std::vector<std::string> presets = EffectRig(2, 48000.0f, 512).factoryPresetNames();
    ASSERT_EQ(presets.size(), 31u);
    constexpr int32_t kWarmUp = 256;
    constexpr int32_t kFrames = 3000;
    for (const int32_t channels : {1, 2}) {
        const Channels warmUp = programme(channels, kWarmUp, 0.3, 3);
        const Channels main = programme(channels, kFrames, 0.3, 5);
        const Channels key = programme(channels, kFrames, 0.5, 55);
        for (const float rate : {8000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 768000.0f}) {
            for (const int32_t block : {1, 32, 64, 512, 4096}) {
                for (const std::string& preset : presets) {
                    const std::string what = preset + ", " + std::to_string(channels) + " channels at " +
                                             std::to_string(rate) + " Hz, block " + std::to_string(block);
                    EffectRig rig(channels, rate, block);
                    // The warm-up renders before the preset is loaded, so the preset's targets are
                    // reached by ramping from states already in motion.
                    rig.render(warmUp, warmUp, {block});
                    ASSERT_TRUE(rig.loadFactoryPreset(preset)) << what;
                    // Every field of the rig is copied, so both contexts start from the effect's
                    // own coefficients and states.
                    std::vector<uint32_t> fields[Layout::kNumFields];
                    for (int f = 0; f < Layout::kNumFields; ++f)
                        fields[f] = rig.fieldWords(f);
                    KernelContext fast(channels, block, fields);
                    KernelContext slow(fast);
                    // The host block pattern is the block size, about a third of it, then single
                    // frames; for a block of 64 that is 64, 22 and 1, for a block of 1 it is 1, 1
                    // and 1.
                    expectSameRun(fast, slow, main, key, {block, block / 3 + 1, 1}, &processCallback,
                                  &referenceCallback, what);
                    // Stops at the first failing combination; the loops cover 2 channel counts, 6
                    // rates, 5 block sizes and 31 presets.
                    if (HasFailure()) return;
                }
            }
        }
    }
}

namespace {

// Forces the form written for 3 to 8 channels, whatever the channel count of the context.
void multiFormCallback(void** context, float** inputs, float** outputs, int32_t frames) {
    Kernel::walkSubBlocks(context, inputs, outputs, frames, Kernel::Form::multi);
}

} // namespace

// The form for 3 to 8 channels also takes one and two; it must agree with the fixed forms.
TEST(ReferenceAgreement, FixedFormsAgreeWithTheManyChannelForm) {
    for (const Case& c : cases()) {
        // Only the one- and two-channel cases have a fixed form to compare against.
        if (c.settings.channels > 2) continue;
        expectAgreement(c, &processCallback, &multiFormCallback);
    }
}

// With the link off every channel of a many-channel run is the mono run of that channel.
TEST(ReferenceAgreement, EachChannelOfAManyChannelRunIsTheMonoRun) {
    // With stereo off the channels are not linked, so each one must process on its own.
    KernelSettings many;
    many.channels = 5;
    many.stereo = false;
    const Channels main = programme(5, 6000, 0.3, 9);
    const Channels key = programme(5, 6000, 0.2, 99);
    KernelContext wide(many);
    const Channels out = wide.run(main, key, {256});
    for (int k = 0; k < 5; ++k) {
        // A copy of the same settings with one channel, fed only channel k's main and key input.
        KernelSettings one = many;
        one.channels = 1;
        KernelContext mono(one);
        const Channels single = mono.run({main[k]}, {key[k]}, {256});
        expectSameBits({out[k]}, single, "channel " + std::to_string(k));
    }
}

namespace {

void baselineCallback(void** context, float** inputs, float** outputs, int32_t frames) {
    // Switches the kernel to the baseline path only around this call and back afterwards, so
    // callbacks run later in the test use the usual choice.
    Kernel::useBaselineInstructionsForTesting(true);
    processCallback(context, inputs, outputs, frames);
    Kernel::useBaselineInstructionsForTesting(false);
}

} // namespace

// The kernel is built for the baseline instruction set and for AVX2; both must give the same bits.
TEST(ReferenceAgreement, BaselineBuildMatchesTheReferenceAndTheWideBuild) {
    for (const Case& c : cases())
        expectAgreement(c, &baselineCallback, &referenceCallback);
    // The baseline is compared with the product callback only when the processor has AVX2.
    if (!Kernel::usesWideInstructions()) GTEST_SKIP() << "this processor has no AVX2";
    for (const Case& c : cases())
        expectAgreement(c, &baselineCallback, &processCallback);
}
