/*
 * Checks TQMutex across threads: tryLock must fail at once while another thread holds the lock,
 * and lock and unlock must keep concurrent increments from being lost.
 */
#include "framework/platform/TQMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// A tryLock that waited for the holder would never return: the holder lets go only after it.
TEST(TQMutex, TryLockAnswersFalseWhileAnotherThreadHoldsIt) {
    TQMutex mutex;
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        mutex.lock();
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        mutex.unlock();
    });
    // Waiting for held makes sure the holder owns the lock before tryLock runs; otherwise tryLock
    // could get there first.
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    EXPECT_FALSE(mutex.tryLock());

    release = true;
    holder.join();
    EXPECT_TRUE(mutex.tryLock());
    mutex.unlock();
}

TEST(TQMutex, SerialisesWriters) {
    TQMutex mutex;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                mutex.lock();
                ++counter;
                mutex.unlock();
            }
        });
    for (auto& thread : threads)
        thread.join();
    // Four threads of 20000 increments each reach 80000 only if no increment is lost.
    EXPECT_EQ(counter, 80000);
}
