#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "framework/runner/TQRunnerHostInterface.h"

// The effect's host interface inside an LV2 plug-in. Control ports belong to the host, so a change
// the effect makes itself (bank switch, preset, undo, learnt controller from the panel) is only
// marked here; the UI, when one is open, sends those values to the host. Changes made on the
// render thread (from the ports themselves and MIDI) are not marked: marking never waits.
class LV2HostInterface : public TQRunnerHostInterface {
public:
    LV2HostInterface(TQEffectRunner& runner, int32_t parameters);

    void ParameterChanged(int32_t index) override;

    // Around run(): changes on this thread are the render thread's.
    void beginRender() { renderThread_.store(pthread_self()); }
    void endRender() { renderThread_.store(pthread_t{}); }
    // True once per marked change of parameter index (and clears the mark).
    bool takeChange(int32_t index);

private:
    int32_t parameters_;
    std::unique_ptr<std::atomic<bool>[]> changed_;
    std::atomic<pthread_t> renderThread_{};
};
