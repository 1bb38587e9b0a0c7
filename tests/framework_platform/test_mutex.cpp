#include "framework/platform/TQMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(TQMutex, TryLockAnswersFalseAtOnceWhileAnotherThreadHoldsIt) {
    TQMutex mutex;
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        mutex.lock();
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        mutex.unlock();
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(mutex.tryLock());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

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
    EXPECT_EQ(counter, 80000);
}
