#include "tools/velmoranmc/GuiCommand.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "sdk/corefoundation/CFRunLoop.h"
#include "tools/velmoranmc/FileIdentity.h"
#include "tools/velmoranmc/HostWindow.h"
#include "tools/velmoranmc/PresetFiles.h"

namespace velmoranmc {
namespace {

volatile sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

// Ctrl-C, SIGTERM and SIGHUP (the terminal closed) only ask the loop to end, so that the state
// is still saved; the previous handlers come back afterwards.
class StopSignals {
public:
    StopSignals() {
        stopRequested = 0;
        struct sigaction action {};
        action.sa_handler = &requestStop;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < kCount; ++i)
            sigaction(kSignals[i], &action, &previous_[i]);
    }
    ~StopSignals() {
        for (size_t i = 0; i < kCount; ++i)
            sigaction(kSignals[i], &previous_[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    static constexpr size_t kCount = sizeof kSignals / sizeof kSignals[0];
    struct sigaction previous_[kCount] {};
};

void followViewSize(NSView* view, void* context) {
    static_cast<HostWindow*>(context)->resize(view->frame().size.width, view->frame().size.height);
}

// Renders the blocks that the clock says are due, on this thread between run-loop rounds.
class RealTimePacer {
public:
    explicit RealTimePacer(FilePlayer& player) : player_(player) {}

    bool renderDue(ToolError& error) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
        const auto due = static_cast<int64_t>(elapsed * player_.sampleRate());
        // After a stall (a dragged window, a busy machine) the file goes on from now, not from
        // where it stopped.
        const int64_t behind = due - rendered_;
        if (behind > player_.sampleRate() / 2) rendered_ = due - PanelSession::kBlockFrames;
        while (due - rendered_ >= PanelSession::kBlockFrames) {
            if (player_.play(PanelSession::kBlockFrames, true, error) < 0) return false;
            rendered_ += PanelSession::kBlockFrames;
        }
        return true;
    }

private:
    using Clock = std::chrono::steady_clock;
    FilePlayer& player_;
    Clock::time_point start_ = Clock::now();
    int64_t rendered_ = 0;
};

} // namespace

bool runGui(const GuiRequest& request, ToolError& error) {
    const PanelRequest& panel = request.panel;
    if (request.saveStateFile && panel.inputFile &&
        refersToSameFile(*request.saveStateFile, *panel.inputFile))
        return error.set(kExitUsage, "refusing to write --save-state '" + *request.saveStateFile +
                                         "' over the input file; name another file");
    PanelSession session;
    if (!session.open(panel, error)) return false;
    HostWindow window;
    if (!window.open(session.productName(), 1024, 600, error)) return false;
    NSView* view = session.createView(window.id(), error);
    if (view == nullptr) return false;
    window.resize(view->frame().size.width, view->frame().size.height);
    view->setFrameObserver(&followViewSize, &window);
    window.show();

    bool played = true;
    {
        StopSignals signals;
        // Said once Ctrl-C is handled: whoever waits for this line may stop the window with a signal.
        std::printf("velmoranmc: the panel is open in the window \"%s\"; close it or press Ctrl-C to end\n",
                    session.productName().c_str());
        std::fflush(stdout);
        std::optional<RealTimePacer> pacer;
        if (session.player() != nullptr) pacer.emplace(*session.player());
        // The run loop wakes for the panel's timers and window events by itself and returns after
        // each timer: the file is rendered on the panel's own wake-ups, never on one of its own
        // (at most 0.1 s apart, so that a signal or a closed window ends it at once).
        while (stopRequested == 0 && window.handleEvents()) {
            CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, true);
            if (pacer && !pacer->renderDue(error)) {
                played = false;
                break;
            }
        }
    }
    view->setFrameObserver(nullptr, nullptr);
    view->release();
    if (!played) return false;
    if (request.saveStateFile) {
        if (!saveStateFile(session.host(), *request.saveStateFile, error)) return false;
        std::printf("velmoranmc: state saved to '%s'\n", request.saveStateFile->c_str());
    }
    std::fflush(stdout);
    // The window did not close: the X server went away under it.
    if (window.displayLost())
        return error.set(kExitFailure,
                         "the connection to the X display was lost; the panel ended" +
                             std::string(request.saveStateFile ? " (its state was saved)" : ""));
    return true;
}

} // namespace velmoranmc
