#pragma once

#include <pthread.h>

#include <atomic>

#include "framework/runner/TQRunnerHostInterface.h"

// The effect's host interface inside the VST3 plug-in. A change the effect makes itself (bank
// switch, undo, a learnt controller from the panel) is only marked here: the view's timer tells the
// host, which then reads the values again. Changes the host made (its writes, the render thread's
// parameter queues) are not marked: marking never waits.
class VST3HostInterface : public TQRunnerHostInterface {
public:
    explicit VST3HostInterface(TQEffectRunner& runner) : TQRunnerHostInterface(runner, nullptr) {}

    void ParameterChanged(int32_t) override {
        if (pthread_equal(renderThread_.load(), pthread_self()) != 0 || hostWriting_.load()) return;
        changed_.store(true);
    }

    // Around process(): changes on this thread are the host's.
    void beginRender() { renderThread_.store(pthread_self()); }
    void endRender() { renderThread_.store(pthread_t{}); }
    // Around a write the host asked for or is told of (main thread).
    class HostWrite {
    public:
        explicit HostWrite(VST3HostInterface& host) : host_(host) { host_.hostWriting_.store(true); }
        ~HostWrite() { host_.hostWriting_.store(false); }
        HostWrite(const HostWrite&) = delete;
        HostWrite& operator=(const HostWrite&) = delete;

    private:
        VST3HostInterface& host_;
    };
    // True once after any marked change.
    bool takeChanges() { return changed_.exchange(false); }

private:
    std::atomic<pthread_t> renderThread_{};
    std::atomic<bool> hostWriting_{false};
    std::atomic<bool> changed_{false};
};
