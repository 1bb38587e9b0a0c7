/*
 * Checks that the processing kernel keeps its audio and stored states finite under bad input:
 * non-finite or huge samples, signals near and below the smallest normal float, null channel
 * buffers, unusable contexts and states corrupted in place. Each test builds KernelSettings,
 * constructs a KernelContext, and either pushes audio through run() in host blocks or calls
 * processCallback directly with raw buffers. Results are read back from the returned channels and
 * from the output field through output(). statesFinite is the shared check on the stored states.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KernelContext.h"
#include "effectrig/Signals.h"
#include "product/dsp/VelmoranMCProcess.h"

using namespace VelmoranMC;
using namespace VelmoranMC::Testing;
using namespace VelmoranMC::Layout;
using Channels = KernelContext::Channels;

namespace {

// Scans every output slot whose index is below kOutClipFlag and returns false at the first
// non-finite one; the slots from kOutClipFlag on are not checked.
bool statesFinite(const KernelContext& k) {
    for (int i = 0; i < kOutClipFlag; ++i) {
        if (!std::isfinite(k.output(i))) return false;
    }
    return true;
}

} // namespace

TEST(Robustness, BadSamplesDoNotPoisonTheStates) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Four seconds at 48 kHz; the level comparison below uses only the last second, from frame 3 *
    // 48000.
    const int frames = 4 * 48000;
    const int block = 512;
    const int hit = 1000; // inside the host block [512, 1024)
    // 1e30f and -3e38f are finite but far beyond audio levels; -3e38f is close to the largest
    // float, about 3.4e38.
    for (float bad : {nan, inf, -inf, 1e30f, -3e38f}) {
        for (bool stereoMode : {true, false}) {
            KernelSettings s;
            s.stereo = stereoMode;
            s.opticalThreshold = 16;
            s.recover = 5;
            // The same seeds feed the clean and dirty runs, so five samples of channel 0 are the
            // only difference between them.
            const Channels clean = {noise(0.7, frames, 31), sine(200.0, 0.7, 48000.0, frames)};
            Channels dirty = clean;
            for (int n = hit; n < hit + 5; ++n)
                dirty[0][n] = bad;
            Channels key = {noise(0.5, frames, 32), noise(0.5, frames, 33)};
            // Both runs get this key, bad sample included, so the comparison isolates the bad
            // input samples.
            key[1][hit + 2] = bad;
            s.keyIn = 0.5;
            KernelContext k(s);
            const Channels out = k.run(dirty, key, {block});
            KernelContext reference(s);
            const Channels expected = reference.run(clean, key, {block});
            for (int c = 0; c < 2; ++c) {
                // Frames before 1024 cover the block holding the bad samples and are excused;
                // every later sample must be finite.
                const std::vector<float> after(out[c].begin() + 1024, out[c].end());
                EXPECT_TRUE(allFinite(after)) << bad << " channel " << c;
                // Back to ordinary levels: the last second matches the clean run closely.
                const double r = rms(out[c], 3 * 48000), e = rms(expected[c], 3 * 48000);
                EXPECT_NEAR(r, e, 0.05 * e) << bad << " channel " << c;
            }
            // Each output slot below kOutClipFlag must also be finite after the dirty run.
            EXPECT_TRUE(statesFinite(k)) << bad;
        }
    }
}

TEST(Robustness, TinySignalsStayFinite) {
    KernelSettings s;
    KernelContext k(s);
    // 1e-38 sits just under the smallest normal float (about 1.18e-38) and 1e-42 is subnormal; the
    // same channels also serve as the key.
    const Channels x = {noise(1e-38, 96000, 3), noise(1e-42, 96000, 4)};
    const Channels out = k.run(x, x, {512});
    EXPECT_TRUE(allFinite(out[0]) && allFinite(out[1]));
    EXPECT_TRUE(statesFinite(k));
}

TEST(Robustness, MissingChannelBuffersReadAsSilenceAndAreNotWritten) {
    KernelSettings s;
    KernelContext k(s);
    // out0 is filled with 7.0 so a sample still holding it shows it was never written.
    std::vector<float> left = noise(0.5, 256, 1), out0(256, 7.0f);
    float* inputs[4] = {left.data(), nullptr, nullptr, nullptr};
    // Input channels 1 to 3 and output channel 1 are null.
    float* outputs[2] = {out0.data(), nullptr};
    VelmoranMC::processCallback(k.context(), inputs, outputs, 256);
    EXPECT_TRUE(allFinite(out0));
    EXPECT_NE(out0[100], 7.0f);
}

TEST(Robustness, UnusableContextsAreLeftAlone) {
    KernelSettings s;
    KernelContext k(s);
    std::vector<float> in(64, 0.5f), out(64, 7.0f);
    float* inputs[4] = {in.data(), in.data(), in.data(), in.data()};
    float* outputs[2] = {out.data(), out.data()};
    VelmoranMC::processCallback(nullptr, inputs, outputs, 64);
    VelmoranMC::processCallback(k.context(), inputs, outputs, 0);
    VelmoranMC::processCallback(k.context(), inputs, outputs, -3);
    // A field table of kNumFields null pointers.
    void* missing[kNumFields] = {};
    VelmoranMC::processCallback(missing, inputs, outputs, 64);
    EXPECT_EQ(out[0], 7.0f);
    // Each of these is written into the environment's input channel count; -1 becomes 0xFFFFFFFF
    // after the cast.
    for (int32_t channels : {0, 9, -1}) {
        KernelContext bad(s);
        // field() hands back read-only data, so the const_cast is what lets the test corrupt the
        // count.
        const_cast<uint32_t&>(bad.field(kFieldEnvironment)[kEnvInputChannels]) =
            static_cast<uint32_t>(channels);
        VelmoranMC::processCallback(bad.context(), inputs, outputs, 64);
        EXPECT_EQ(out[0], 7.0f) << channels;
    }
}

// States left absurd (by a bad sample or anything else) start the next sub-block from rest.
TEST(Robustness, AbsurdStoredStatesRestartFromRest) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int channels : {1, 2, 5}) {
        KernelSettings s;
        s.channels = channels;
        s.recover = 5;
        KernelContext k(s);
        for (int c = 0; c < channels; ++c) {
            // A timing of 50 lies outside the range -0.5 to 1.5 checked after the run.
            k.setOutput(kOutTiming1 + c, 50.0f);
            k.setOutput(kOutTiming2 + c, nan);
            k.setOutput(kOutLight + c, 1e30f);
            k.setOutput(kOutFlux + c, nan);
            k.setOutput(kOutTransformerLowPass + c, std::numeric_limits<float>::infinity());
            k.setOutput(kOutPreviousOpticalGain + c, nan);
        }
        k.setOutput(kOutNeedleVelocity, nan);
        Channels x;
        for (int c = 0; c < channels; ++c)
            x.push_back(noise(0.5, 1024, 40 + c));
        // The first run's audio is discarded; only the second run's output and the states after it
        // are checked.
        k.run(x, {}, {512});
        const Channels out = k.run(x, {}, {512});
        for (int c = 0; c < channels; ++c) {
            EXPECT_TRUE(allFinite(out[c])) << channels << " " << c;
            EXPECT_GE(k.output(kOutTiming1 + c), -0.5f);
            EXPECT_LE(k.output(kOutTiming1 + c), 1.5f);
            EXPECT_LT(k.output(kOutLight + c), 100.0f);
        }
        EXPECT_TRUE(statesFinite(k));
    }
}
