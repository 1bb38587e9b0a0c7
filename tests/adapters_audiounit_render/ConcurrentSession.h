#pragma once

#include <functional>

#include "audiounit/RenderHost.h"

// A render thread that renders block after block and takes MIDI control changes (some of them
// learnt while it runs), while this thread does what a host and its user do meanwhile: parameter
// writes, automation through the listener system, state restores, bank switches, preset changes,
// MIDI learn, and pumping the run loop (timer and listeners).
// The render thread keeps going after `blocks` until the main thread has done `mainThreadActions`
// of its own, however busy the machine is; after `timeoutSeconds` it gives up and says so.
struct ConcurrentSession {
    int blocks = 400;
    int mainThreadActions = 50;
    double timeoutSeconds = 300.0;
    UInt32 frames = 256;
    // Around everything the render thread does for one block (render and MIDI).
    std::function<void()> beginRenderWork = [] {};
    std::function<void()> endRenderWork = [] {};

    struct Outcome {
        bool renderedEveryBlock = true;
        bool outputFinite = true;
        int mainThreadActions = 0;
        int blocks = 0;
        bool timedOut = false;
    };
    Outcome run(RenderHost& host);
};
