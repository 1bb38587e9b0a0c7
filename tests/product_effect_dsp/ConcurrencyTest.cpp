#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "DSPTestFixture.h"

namespace {

using namespace dsptest;

// A DSP host that runs a hook in the middle of the effect's first write after it was armed, as if
// the render thread arrived while the main thread was uploading.
class InterruptingHost : public TQDSPFloatHost {
public:
    using TQDSPFloatHost::TQDSPFloatHost;
    void setFloat(int32_t index, TQDSPValueKind kind, float value, float weight) override {
        TQDSPFloatHost::setFloat(index, kind, value, weight);
        if (!hook) return;
        auto run = std::move(hook);
        hook = nullptr;
        run();
    }
    std::function<void()> hook;
};

class CoefficientLock : public EffectFixture<SteppedEffect, InterruptingHost> {};

TEST_F(CoefficientLock, WorkArrivingWhileTheLockIsHeldIsDoneByTheHolder) {
    attach();
    setStep(index(0, kDiscreteGain), 0);
    dsp.setFloat(184, TQDSPValueKind::kOutput, 0.625f, 1.0f); // the kernel's needle
    bool nestedReturned = false;
    dsp.hook = [&] {
        // The render thread: automation of Mix and a processed block. Neither may wait.
        effect.storeBankValue(effect.getCurrentBank(), kMix, 0.25f);
        dsp.notify(kTQNotifyParameterChanged, kMix, 0);
        dsp.notify(kTQNotifyBlockProcessed, -1, 0);
        nestedReturned = true;
        EXPECT_NE(ramp(82), 0.25f); // not yet: the lock is busy
    };
    setStep(index(0, kDiscreteGain), 6); // the main thread's upload
    EXPECT_TRUE(nestedReturned);
    EXPECT_EQ(ramp(82), 0.25f);
    EXPECT_EQ(effect.getOutputValueRaw(0), 0.625f);
    EXPECT_NEAR(ramp(72), 1.2853885, 1e-6);
}

TEST_F(CoefficientLock, ChangesFromTwoThreadsAllLand) {
    attach();
    std::atomic<bool> done{false};
    std::thread render([&] {
        int32_t i = 0;
        while (!done.load()) {
            effect.setParameter(kMix, static_cast<float>(i % 101) / 100.0f, true);
            dsp.notify(kTQNotifyBlockProcessed, -1, 0);
            ++i;
        }
        effect.setParameter(kMix, 0.75f, true);
        dsp.notify(kTQNotifyBlockProcessed, -1, 0);
    });
    for (int32_t i = 0; i < 2000; ++i)
        setStep(index(0, kDiscreteGain), i % 24);
    setStep(index(0, kDiscreteGain), 6);
    done.store(true);
    render.join();
    // Whatever interleaving happened, the last values of both threads are in the fields.
    EXPECT_EQ(ramp(82), 0.75f);
    EXPECT_NEAR(ramp(72), 1.2853885, 1e-6);
}

} // namespace
