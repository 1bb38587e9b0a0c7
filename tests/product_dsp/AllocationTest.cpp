/*
 * Expects zero heap allocations from the processing callback and from the effect's block
 * processing, across channel counts, ramp periods, block sizes and oversampling switches.
 * Contexts, buffers and pointer arrays are all built before the counters start, so only the render
 * calls fall inside the counted span. Each zero is paired with a deliberate allocation that must
 * be counted, which shows the counter is live.
 */
#include <gtest/gtest.h>

#include "KernelContext.h"
#include "effectrig/EffectRig.h"
#include "effectrig/Signals.h"
#include "product/dsp/VelmoranMCProcess.h"
#include "product/effect/VelmoranMCParameters.h"
#include "tools/rendercounters/RenderThreadCounters.h"

// The shared counters replace the allocation functions of this binary, so the render path can be
// shown to allocate nothing.

using namespace VelmoranMC;
using namespace VelmoranMC::Testing;

// The settings vary the channel count, the hardwire flag and the ramp period. One of them uses a
// 64-sample period, so a ramp segment ends several times within a block.
TEST(Allocation, TheCallbackAllocatesNothing) {
    struct Setup {
        int channels;
        bool hardwireIn;
        int32_t period;
    };
    for (const Setup& setup :
         {Setup{1, true, 2400}, Setup{2, true, 100}, Setup{2, false, 2400}, Setup{6, true, 64}}) {
        KernelSettings s;
        s.channels = setup.channels;
        s.hardwireIn = setup.hardwireIn;
        s.period = setup.period;
        KernelContext k(s);
        k.setRampTarget(Layout::kRampMix, 0.5f);
        // There are twice as many input buffers as output channels, each holding a copy of the
        // same 512-sample noise.
        std::vector<std::vector<float>> in(2 * setup.channels, noise(0.8, 512, 3));
        std::vector<std::vector<float>> out(setup.channels, std::vector<float>(512));
        std::vector<float*> inputs, outputs;
        for (auto& c : in)
            inputs.push_back(c.data());
        for (auto& c : out)
            outputs.push_back(c.data());

        RenderThreadCounters::start();
        for (int block = 0; block < 20; ++block) {
            // Block lengths cycle through 512, 475 and 438 (512 − 37k for k = 0, 1, 2), never
            // exceeding the 512-sample buffers.
            VelmoranMC::processCallback(k.context(), inputs.data(), outputs.data(), 512 - 37 * (block % 3));
        }
        EXPECT_EQ(RenderThreadCounters::stop().allocations, 0) << setup.channels << " channels";
        // The counter does see allocations.
        RenderThreadCounters::start();
        // This allocation happens inside the counted span on purpose; a zero above means nothing
        // unless this is seen.
        auto* probe = new std::vector<float>(16);
        const long seen = RenderThreadCounters::stop().allocations;
        delete probe;
        EXPECT_GT(seen, 0);
    }
}

// The same through the real effect and DSP host, block-processed notification included.
TEST(Allocation, RenderingThroughTheDSPHostAllocatesNothing) {
    for (int channels : {1, 2}) {
        EffectRig rig(channels, 48000.0f, 512);
        ASSERT_TRUE(rig.loadFactoryPreset("Drums Smashed"));
        rig.reset();
        rig.setValue(kMix, 0.7f); // a ramp in flight
        std::vector<std::vector<float>> in(2 * channels, noise(0.8, 512, 5));
        std::vector<std::vector<float>> out(channels, std::vector<float>(512));
        std::vector<float*> inputs, outputs;
        for (auto& c : in)
            inputs.push_back(c.data());
        for (auto& c : out)
            outputs.push_back(c.data());

        RenderThreadCounters::start();
        for (int block = 0; block < 50; ++block)
            rig.processBlock(inputs.data(), outputs.data(), 512 - 61 * (block % 4));
        EXPECT_EQ(RenderThreadCounters::stop().allocations, 0) << channels << " channels";

        // Switching the oversampling, and playing at each factor, allocates nothing either.
        RenderThreadCounters::start();
        for (int block = 0; block < 60; ++block) {
            // Steps are set at blocks 0, 10, 20, 30, 40 and 50 to 0, 1, 2, 0, 1, 2, so every step
            // is played twice.
            if (block % 10 == 0) rig.setStep(kOversampling, (block / 10) % 3);
            rig.processBlock(inputs.data(), outputs.data(), 512 - 61 * (block % 4));
        }
        EXPECT_EQ(RenderThreadCounters::stop().allocations, 0) << channels << " channels, switching";
        // The last switch, at block 50, selects step 2, which reports a running factor of 4.
        EXPECT_EQ(rig.outputInt(Layout::kOutOversamplingRunning), 4);
    }
}
