#pragma once

#include <pthread.h>

#include <atomic>

class AUAdapter;

// Shared by the adapter and its run-loop timer. The timer holds a reference (through the
// context's retain and release), so a callout that the run loop already started still finds
// it after the adapter is gone; it then sees `stopped` and leaves the adapter alone.
struct AUAdapterTimerContext {
    explicit AUAdapterTimerContext(AUAdapter* owner) : adapter(owner) {}

    AUAdapter* adapter;
    std::atomic<bool> stopped{false};
    std::atomic<bool> inTimer{false};
    std::atomic<pthread_t> handlerThread{};
    std::atomic<int32_t> references{1};

    static const void* retain(const void* info);
    static void release(const void* info);
    static void callout(void* timer, void* info);
};
