#include <gtest/gtest.h>

#include <cmath>

#include "KernelContext.h"
#include "effectrig/Signals.h"

using namespace VelmoranMC;
using namespace VelmoranMC::Testing;
using namespace VelmoranMC::Layout;
using Channels = KernelContext::Channels;

namespace {

KernelSettings shortPeriod() {
    KernelSettings s;
    s.period = 32; // 640 Hz sample rate, maximum block 128
    return s;
}

Channels stereoNoise(int frames, uint32_t seed, double level = 0.4) {
    return {noise(level, frames, seed), noise(level, frames, seed + 1)};
}

} // namespace

TEST(SubBlockWalk, SubBlocksEndAtThePeriodBoundary) {
    KernelContext k(shortPeriod());
    const Channels x = stereoNoise(100, 3);
    // Blocks of 100 with K = 32: 32, 32, 32, 4; the next block finishes the segment with 28 frames,
    // so the position keeps walking instead of restarting with every block.
    for (int block = 1; block <= 7; ++block) {
        k.run(x, {}, {100});
        EXPECT_EQ(k.rampPosition(), (4 * block) % 32 == 0 ? 32 : (4 * block) % 32) << block;
    }
}

TEST(SubBlockWalk, RampReachesItsTargetWithoutOvershootAcrossUnalignedBlocks) {
    KernelSettings s = shortPeriod();
    KernelContext mixed(s);
    KernelContext wetOnly(s);
    const int frames = 96 + 4 + 100;
    const Channels x = stereoNoise(frames, 5);
    auto head = [&](const Channels& c, int from, int count) {
        Channels out;
        for (const auto& ch : c)
            out.emplace_back(ch.begin() + from, ch.begin() + from + count);
        return out;
    };
    Channels outMixed(2), outWet(2);
    auto append = [](Channels& to, const Channels& part) {
        for (size_t c = 0; c < to.size(); ++c)
            to[c].insert(to[c].end(), part[c].begin(), part[c].end());
    };
    // 96 frames end on a boundary; the Mix ramp starts with the next block of 4 and must finish
    // within the first 28 frames of the block after it.
    append(outMixed, mixed.run(head(x, 0, 96), {}, {96}));
    append(outWet, wetOnly.run(head(x, 0, 96), {}, {96}));
    mixed.setRampTarget(kRampMix, 0.0f);
    append(outMixed, mixed.run(head(x, 96, 4), {}, {4}));
    append(outWet, wetOnly.run(head(x, 96, 4), {}, {4}));
    EXPECT_NEAR(mixed.rampStart(kRampMix), 1.0f - 4.0f / 32.0f, 1e-6f);
    append(outMixed, mixed.run(head(x, 100, 100), {}, {100}));
    append(outWet, wetOnly.run(head(x, 100, 100), {}, {100}));

    // The wet path does not depend on Mix, so the Mix value of every sample can be read back.
    for (int c = 0; c < 2; ++c) {
        for (int n = 96; n < frames; ++n) {
            const double dry = x[c][n], wet = outWet[c][n], out = outMixed[c][n];
            if (std::fabs(wet - dry) < 1e-3) continue;
            const double m = (out - dry) / (wet - dry);
            const double expected = n < 128 ? 1.0 - (n - 95) / 32.0 : 0.0;
            EXPECT_NEAR(m, expected, 1e-3) << "channel " << c << " frame " << n;
        }
    }
}

TEST(SubBlockWalk, ResultsDoNotDependOnTheHostBlockSizes) {
    KernelSettings s;
    s.period = 480;
    s.stereo = true;
    const int frames = 9000;
    const Channels x = {noise(0.5, frames, 11), sine(440.0, 0.7, 48000.0, frames)};
    const Channels key = {noise(0.3, frames, 12), noise(0.3, frames, 13)};
    auto configure = [](KernelContext& k) {
        k.setRampTarget(kRampMix, 0.3f);
        k.setRampTarget(kRampKeyIn, 0.6f);
        k.setRampTarget(kRampLink, 0.5f);
        k.setRampTarget(kRampOpticalThreshold, 0.05f);
        k.setRampTarget(kRampDiscreteGain + 1, 2.0f);
        k.setRampTarget(kRampMakeupGain, 0.5f);
    };
    KernelContext whole(s);
    configure(whole);
    const Channels reference = whole.run(x, key, {frames});
    for (const std::vector<int32_t>& blocks :
         std::vector<std::vector<int32_t>>{{1}, {7, 512, 100}, {480}, {333, 1, 64, 4096}}) {
        KernelContext parts(s);
        configure(parts);
        const Channels out = parts.run(x, key, blocks);
        for (int c = 0; c < 2; ++c) {
            for (int n = 0; n < frames; ++n)
                ASSERT_EQ(out[c][n], reference[c][n]) << c << " " << n;
        }
        for (int f : {kFieldRampStart, kFieldOutput, kFieldRampIncrement})
            EXPECT_EQ(parts.field(f), whole.field(f));
    }
}

TEST(SubBlockWalk, KeyInRampAdvancesOncePerSubBlock) {
    KernelSettings s;
    s.period = 64;
    KernelContext k(s);
    k.setRampTarget(kRampKeyIn, 1.0f);
    const Channels x = stereoNoise(64 + 32, 7);
    k.run(x, {}, {64 + 32});
    // The segment started after the first 64 frames; half of it has run.
    EXPECT_NEAR(k.rampStart(kRampKeyIn), 0.5f, 1e-6f);
    k.run(stereoNoise(32, 8), {}, {32});
    EXPECT_NEAR(k.rampStart(kRampKeyIn), 1.0f, 1e-6f);
}

TEST(SubBlockWalk, PeriodBelowOneTreatsTheBlockAsOneSegment) {
    // Before the first reset the ramp control is all zero; a broken factor must not spread either.
    for (int32_t period : {0, -5}) {
        KernelSettings s;
        s.period = period;
        KernelContext k(s);
        k.setRampTarget(kRampMix, 0.5f);
        const Channels x = stereoNoise(300, 21);
        const Channels out = k.run(x, {}, {100, 200});
        EXPECT_TRUE(allFinite(out[0]) && allFinite(out[1]));
        EXPECT_GT(rms(out[0]), 0.05);
        // 100 frames carried over, then the second block: 100 to finish its segment, 100 more.
        EXPECT_EQ(k.rampPosition(), 100);
    }
}
