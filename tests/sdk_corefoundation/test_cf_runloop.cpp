/*
 * Tests run-loop timers. It covers firing only while the loop runs, collapsing missed firings,
 * one-shot and repeating timers, invalidation from the callout or another thread, retention of the
 * timer context, stopping a run, and tolerance. Each test passes a Counter's address as the
 * timer's info pointer; the count callout increments it and can invalidate its own timer. runUntil
 * drives the current loop in short slices until the counter reaches a target.
 */
#include "common/TemporaryFolder.h"
#include "corefoundation/CFTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// fired is atomic because one test reads it from another thread while the loop thread increments
// it.
struct Counter {
    std::atomic<int> fired{0};
    CFRunLoopTimerRef invalidateAt = nullptr; // invalidated from its own callout on the third firing
};

void count(CFRunLoopTimerRef timer, void* info) {
    auto* counter = static_cast<Counter*>(info);
    // Only the timer recorded in invalidateAt is invalidated, and only when the count reaches
    // exactly 3.
    if (++counter->fired == 3 && counter->invalidateAt == timer) CFRunLoopTimerInvalidate(timer);
}

CFRunLoopTimerRef makeTimer(Counter& counter, double delay, double interval) {
    // The context has no retain or release callbacks, so the Counter must outlive the timer's
    // firings. An interval of 0 makes a one-shot timer.
    CFRunLoopTimerContext context{0, &counter, nullptr, nullptr, nullptr};
    return CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + delay, interval, 0, 0, count, &context);
}

// Runs the current loop until the counter reaches `target` (or a generous limit passes).
void runUntil(const Counter& counter, int target) {
    // The 120-second limit makes a timer that never fires fail the test instead of hanging it.
    // Each slice returns after handling one source.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (counter.fired < target && std::chrono::steady_clock::now() < limit)
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
}

} // namespace

TEST(CFRunLoop, TimersFireOnlyWhileTheLoopRuns) {
    Counter counter;
    CFHolder<CFRunLoopTimerRef> timer(makeTimer(counter, 0.0, 0.001));
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer.get(), kCFRunLoopCommonModes);
    // Sleeping 20 ms without running the loop lets about 20 one-millisecond firings fall due, yet
    // none happen.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(counter.fired, 0);

    // Several missed firings collapse into one.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunTimedOut);
    // The zero-second run fires the timer once for all of them and returns timed out.
    EXPECT_EQ(counter.fired, 1);
    const CFAbsoluteTime running = CFAbsoluteTimeGetCurrent();
    runUntil(counter, 5);
    EXPECT_GE(counter.fired, 5);
    // The next date follows the last firing, not the missed ones.
    EXPECT_GT(CFRunLoopTimerGetNextFireDate(timer.get()), running);

    // Invalidation leaves the mode empty, so the run finishes at once without firing.
    CFRunLoopTimerInvalidate(timer.get());
    EXPECT_FALSE(CFRunLoopTimerIsValid(timer.get()));
    int before = counter.fired;
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, false), kCFRunLoopRunFinished);
    EXPECT_EQ(counter.fired, before);
}

TEST(CFRunLoop, MainLoopIsTheCurrentLoopOfTheMainThread) {
    // Assumes the test body runs on the process's main thread. A new thread gets its own loop,
    // which is read only after join.
    EXPECT_EQ(CFRunLoopGetMain(), CFRunLoopGetCurrent());
    CFRunLoopRef other = nullptr;
    std::thread([&] { other = CFRunLoopGetCurrent(); }).join();
    EXPECT_NE(other, CFRunLoopGetMain());
}

TEST(CFRunLoop, OneShotTimerFiresOnceAndOtherModesWait) {
    Counter counter;
    CFHolder<CFRunLoopTimerRef> timer(makeTimer(counter, 0.0, 0.0));
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer.get(), kCFRunLoopDefaultMode);
    EXPECT_TRUE(CFRunLoopContainsTimer(CFRunLoopGetCurrent(), timer.get(), kCFRunLoopDefaultMode));
    // The timer is in the default mode only, so another mode has nothing to run and finishes
    // without firing it.
    EXPECT_EQ(CFRunLoopRunInMode(CFSTR("SomeOtherMode"), 0, false), kCFRunLoopRunFinished);
    EXPECT_EQ(counter.fired, 0);
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(counter.fired, 1);
    // A one-shot timer is invalid after firing once, and the mode is then empty.
    EXPECT_FALSE(CFRunLoopTimerIsValid(timer.get()));
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunFinished);
}

TEST(CFRunLoop, TimerMayInvalidateItselfFromItsCallout) {
    Counter counter;
    CFHolder<CFRunLoopTimerRef> timer(makeTimer(counter, 0.0, 0.001));
    // Set before the timer is added, so the callout sees it from the first firing.
    counter.invalidateAt = timer.get();
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer.get(), kCFRunLoopCommonModes);
    runUntil(counter, 3);
    // After the timer invalidates itself on the third firing the mode is empty, and no further
    // firing happens.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, false), kCFRunLoopRunFinished);
    EXPECT_EQ(counter.fired, 3);
}

TEST(CFRunLoop, InvalidateFromAnotherThreadWhileTheLoopRuns) {
    Counter counter;
    CFHolder<CFRunLoopTimerRef> timer(makeTimer(counter, 0.0, 0.001));
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer.get(), kCFRunLoopCommonModes);
    // Polls the atomic count, then invalidates the timer while the main thread is still inside the
    // run.
    std::thread other([&] {
        while (counter.fired < 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CFRunLoopTimerInvalidate(timer.get());
    });
    // Ends as soon as the timer is gone (finished, not timed out after the ten seconds).
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false), kCFRunLoopRunFinished);
    other.join();
    int after = counter.fired;
    // A further run confirms that nothing fires after invalidation.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
    EXPECT_EQ(counter.fired, after);
}

TEST(CFRunLoop, TimerContextIsRetainedAndReleased) {
    // Static because the callbacks must be captureless lambdas to convert to the context's
    // function pointers. The callout is null and the date is 100 s away, so the timer never fires.
    static std::atomic<int> references{0};
    CFRunLoopTimerContext context{0, nullptr,
                                  [](const void* info) -> const void* {
                                      ++references;
                                      return info;
                                  },
                                  [](const void*) { --references; }, nullptr};
    CFRunLoopTimerRef timer =
        CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + 100, 0, 0, 0, nullptr, &context);
    EXPECT_EQ(references, 1);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
    CFRelease(timer); // the loop holds it now
    EXPECT_EQ(references, 1);
    // After the release only the loop references the timer. Removing it releases the info once,
    // bringing the count back to 0, and timer must not be used afterwards.
    CFRunLoopRemoveTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
    EXPECT_EQ(references, 0);
}

TEST(CFRunLoop, StopEndsTheRun) {
    Counter counter;
    // A timer 100 s away keeps the mode non-empty, so the run waits instead of finishing. The
    // stopper ends it after about 20 ms.
    CFHolder<CFRunLoopTimerRef> timer(makeTimer(counter, 100.0, 0.0));
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer.get(), kCFRunLoopCommonModes);
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        CFRunLoopStop(loop);
    });
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false), kCFRunLoopRunStopped);
    stopper.join();
    // Invalidated so that the timer does not stay in the common modes for later tests.
    CFRunLoopTimerInvalidate(timer.get());
}

// A tolerant timer waits for another wake-up: it runs in the round that the strict one wakes,
// however long after its own date that comes. The tolerance is never negative nor longer than the
// interval.
TEST(CFRunLoop, TolerantTimerRunsWithTheNextWakeUp) {
    // lazy is due at 2 ms with a 1000 s tolerance, and prompt at 20 ms with none. lazy waits for
    // prompt's wake-up, so both fire in that single round.
    Counter tolerant, strict;
    CFHolder<CFRunLoopTimerRef> lazy(makeTimer(tolerant, 0.002, 0.0));
    CFHolder<CFRunLoopTimerRef> prompt(makeTimer(strict, 0.02, 0.0));
    CFRunLoopTimerSetTolerance(lazy.get(), 1000.0);
    EXPECT_EQ(CFRunLoopTimerGetTolerance(lazy.get()), 1000.0);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), lazy.get(), kCFRunLoopCommonModes);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), prompt.get(), kCFRunLoopCommonModes);
    // One run that returns after the first round with a timer: without the tolerance that would be
    // the early timer's round alone.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 100.0, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(strict.fired, 1);
    EXPECT_EQ(tolerant.fired, 1);

    // With a 0.04 s interval, a requested tolerance of 1.0 is clamped to 0.04, while -1 and NaN
    // become 0.
    Counter unused;
    CFHolder<CFRunLoopTimerRef> repeating(makeTimer(unused, 1.0, 0.04));
    CFRunLoopTimerSetTolerance(repeating.get(), 1.0);
    EXPECT_EQ(CFRunLoopTimerGetTolerance(repeating.get()), 0.04);
    CFRunLoopTimerSetTolerance(repeating.get(), -1.0);
    EXPECT_EQ(CFRunLoopTimerGetTolerance(repeating.get()), 0.0);
    CFRunLoopTimerSetTolerance(repeating.get(), std::nan(""));
    EXPECT_EQ(CFRunLoopTimerGetTolerance(repeating.get()), 0.0);
}
