/*
 * Tests a four-slot `TQInterpolator`. Each step moves every registered destination by the
 * coefficient times its remaining distance to its target. `OpenInterpolator` exposes the hand-over
 * mutex so a second thread can hold it. The tests cover replacing and evicting pending
 * destinations, direct writes when `setTargets` gets more pairs than there are slots, a step that
 * skips the hand-over while the mutex is busy, `flush`, and how `CoefficientEngine` sets the
 * coefficient and flushes on its notifications.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "DSPTestFixture.h"
#include "framework/platform/TQMutex.h"
#include "product/effect/CoefficientEngine.h"
#include "product/effect/TQInterpolator.h"

namespace {

// Lets a test hold the hand-over mutex.
class OpenInterpolator : public TQHelpers::TQInterpolator {
public:
    // The constructor argument is the slot count (4), which the eviction tests rely on.
    OpenInterpolator() : TQHelpers::TQInterpolator(4) {}
    TQMutex& handOverMutex() { return mutex(); }
};

TEST(Interpolator, AStepLandsAtOnceWithTheDefaultCoefficient) {
    OpenInterpolator interpolator;
    double value = 0.0;
    interpolator.setTarget(&value, 3.0);
    EXPECT_EQ(value, 0.0);
    // The default coefficient is 1.0, so one step covers the whole distance.
    interpolator.step();
    EXPECT_EQ(value, 3.0);
}

TEST(Interpolator, ThePendingDestinationIsReplacedAndTheOldestDropped) {
    OpenInterpolator interpolator;
    interpolator.setCoefficient(0.5);
    double v[6] = {};
    interpolator.setTarget(&v[0], 8.0);
    interpolator.setTarget(&v[1], 8.0);
    interpolator.setTarget(&v[0], 16.0); // replaces, and v[0] is now the newest
    for (int32_t i = 2; i < 5; ++i)      // three more: v[1] is the oldest and goes
        interpolator.setTarget(&v[i], 8.0);
    interpolator.step();
    EXPECT_EQ(v[0], 8.0);
    EXPECT_EQ(v[1], 0.0);
    // The step moves 0 + (8 - 0)·0.5 = 4. v[0] goes from 0 halfway to its replaced target 16,
    // giving 8.
    EXPECT_EQ(v[2], 4.0);
    EXPECT_EQ(v[4], 4.0);
}

TEST(Interpolator, FiveNewDestinationsOnFourSlotsDropTheFirst) {
    OpenInterpolator interpolator;
    double v[5] = {};
    for (int32_t i = 0; i < 5; ++i)
        interpolator.setTarget(&v[i], 1.0 + i);
    interpolator.step();
    EXPECT_EQ(v[0], 0.0);
    for (int32_t i = 1; i < 5; ++i)
        EXPECT_EQ(v[i], 1.0 + i);
}

TEST(Interpolator, MorePairsThanSlotsAreWrittenAtOnce) {
    OpenInterpolator interpolator;
    interpolator.setCoefficient(0.1);
    double v[5] = {};
    const double targets[5] = {1, 2, 3, 4, 5};
    // Five pairs do not fit in four slots, so every value is written straight away and no slot is
    // registered.
    interpolator.setTargets(v, targets, 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(v[i], targets[i]);
    interpolator.step(); // nothing registered: nothing moves
    EXPECT_EQ(v[0], 1.0);
}

TEST(Interpolator, AStepWhileTheMutexIsHeldKeepsTheOldTargets) {
    OpenInterpolator interpolator;
    interpolator.setCoefficient(0.5);
    double value = 0.0;
    interpolator.setTarget(&value, 1.0);
    interpolator.step();
    EXPECT_EQ(value, 0.5);
    interpolator.setTarget(&value, 10.0);

    std::atomic<int> phase{0};
    // The holder takes the mutex and holds it until the main thread sets phase to 2, so the step
    // below runs while the mutex is held.
    std::thread holder([&] {
        interpolator.handOverMutex().lock();
        phase.store(1);
        while (phase.load() != 2)
            std::this_thread::yield();
        interpolator.handOverMutex().unlock();
    });
    while (phase.load() != 1)
        std::this_thread::yield();
    interpolator.step(); // returns at once, still heading for 1
    // The new target 10 has not been handed over yet, so the value moves 0.5 + (1 - 0.5)·0.5 =
    // 0.75.
    EXPECT_EQ(value, 0.75);
    phase.store(2);
    holder.join();
    interpolator.step(); // takes the new target now
    EXPECT_EQ(value, 0.75 + (10.0 - 0.75) * 0.5);
}

TEST(Interpolator, FlushWritesPendingTargetsAndEmptiesTheSlots) {
    OpenInterpolator interpolator;
    interpolator.setCoefficient(0.5);
    double a = 0.0, b = 0.0;
    interpolator.setTarget(&a, 2.0);
    interpolator.step();
    interpolator.setTarget(&b, 6.0);
    // `flush` writes a's target even though a was only halfway, writes b's pending target, and
    // clears every slot.
    interpolator.flush();
    EXPECT_EQ(a, 2.0);
    EXPECT_EQ(b, 6.0);
    a = 100.0;
    interpolator.step(); // nothing is active any more
    EXPECT_EQ(a, 100.0);
}

TEST(Interpolator, TheEffectSetsTheCoefficientOnAttachAndFlushesOnReset) {
    dsptest::SteppedEffect effect;
    effect.setSampleRateAndBlockSize(512, 48000.0f);
    TQMutex mutex;
    VelmoranMC::CoefficientEngine engine(effect, mutex);
    EXPECT_EQ(engine.interpolator().getCoefficient(), 1.0);
    engine.handleNotification(kTQNotifyAttach, -1);
    // With c = 1 - exp(-ln 9 / 2400), the remaining distance after 2400 steps (0.05 s at 48 kHz)
    // is (1 - c)^2400 = 1/9.
    EXPECT_NEAR(engine.interpolator().getCoefficient(), 1.0 - std::exp(-std::log(9.0) / (0.05 * 48000.0)),
                1e-15);
    double value = 0.0;
    engine.interpolator().setTarget(&value, 0.5);
    // The reset notification flushes, so the pending target is written without a step.
    engine.handleNotification(kTQNotifyReset, -1);
    EXPECT_EQ(value, 0.5);
}

} // namespace
