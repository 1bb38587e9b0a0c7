/*
 * Real-time checks run a unit's render calls on a separate thread while the main thread does a
 * host's main-thread work. RenderThread loops over a fixed ring of noise, sends a MIDI controller
 * event and renders one 256-frame block per pass. It checks each block for non-finite or subnormal
 * samples and, when counting, adds up the allocations and waits reported by render-counter
 * functions found with dlsym. Meanwhile checkRenderThread changes parameters, restores state and
 * selects presets on the main thread, and fails on any counted allocation or wait.
 * checkEditorWhileRendering instead opens and closes the editor view 100 times. The render thread
 * is stopped with finish, or by destruction, before its counts are read.
 */
#include <dlfcn.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "sdk/audiounit/MusicDevice.h"
#include "tools/rendercounters/RenderCountersExports.h"
#include "tools/velmoranmc/PanelSession.h"
#include "tools/velmoranmc/ValidationCheck.h"
#include "tools/velmoranmc/ValidationUnit.h"

namespace velmoranmc {
namespace {

// Renders on a thread of its own until told to stop, as a host's audio thread does.
class RenderThread {
public:
    // Input and key noise come from a generator seeded with 1, so every run renders the same
    // material. At least one key channel is built even when the unit takes none. The thread is
    // started last, in the body, so run sees every member initialised.
    RenderThread(UnitHost& host, uint32_t channels, uint32_t keyChannels, bool count)
        : host_(host), count_(count), input_(noiseSignal(channels, kFrames, 0.5f, random_)),
          key_(noiseSignal(std::max<uint32_t>(keyChannels, 1), kFrames, 0.5f, random_)),
          output_(silentSignal(channels, kFrames)), keyChannels_(keyChannels) {
        // Without counting, both function pointers stay null and run skips both calls, leaving
        // allocations and waits at 0.
        if (count_) {
            start_ = reinterpret_cast<VmcRenderCountersStart>(dlsym(RTLD_DEFAULT, "vmcRenderCountersStart"));
            stop_ = reinterpret_cast<VmcRenderCountersStop>(dlsym(RTLD_DEFAULT, "vmcRenderCountersStop"));
        }
        thread_ = std::thread([this] { run(); });
    }
    // Joins in the destructor so the thread never outlives the members it reads, including when a
    // check returns early.
    ~RenderThread() { finish(); }

    // Clears the flag that run tests between blocks, then joins. A second call finds the thread no
    // longer joinable and returns at once.
    void finish() {
        running_.store(false);
        if (thread_.joinable()) thread_.join();
    }
    // Counts only blocks that rendered and passed the sample check.
    long blocks() const { return blocks_.load(); }
    long allocations() const { return allocations_; }
    long waits() const { return waits_; }
    const std::string& problem() const { return problem_; }

private:
    static constexpr uint32_t kBlock = 256;
    // The ring is 64 blocks long. Being a multiple of kBlock, it guarantees that a block starting
    // at time modulo kFrames ends within the buffers.
    static constexpr size_t kFrames = 64 * kBlock;

    void run() {
        std::array<const float*, ValidationUnit::kMaxChannels> mainChannels{}, keyChannels{};
        std::array<float*, ValidationUnit::kMaxChannels> outputs{};
        ToolError error;
        int64_t time = 0;
        UInt32 controller = 0;
        while (running_.load()) {
            // For example, at time 16640 the block reads from frame 256 of the ring.
            const size_t position = static_cast<size_t>(time) % kFrames;
            for (size_t c = 0; c < input_.size(); ++c) {
                mainChannels[c] = input_[c].data() + position;
                outputs[c] = output_[c].data() + position;
            }
            for (size_t c = 0; c < key_.size(); ++c)
                keyChannels[c] = key_[c].data() + position;
            const InputFeed main{mainChannels.data(), static_cast<uint32_t>(input_.size()), kBlock};
            // With no key channels, the key feed carries a null channel list.
            const InputFeed key{keyChannels_ > 0 ? keyChannels.data() : nullptr, keyChannels_, kBlock};
            // Counting starts before the MIDI event, so its delivery is counted along with the
            // render call. Status 0xB0 is a control change, and its low four bits cycle through
            // the 16 channels. Controller numbers stay within 0 to 119, below the channel mode
            // range, and the value cycles through 0 to 127.
            if (start_ != nullptr) start_();
            // MIDI reaches the unit on the render thread, just before the block it belongs to.
            MusicDeviceMIDIEvent(host_.unit(), 0xB0 | (controller % 16), controller % 120, controller % 128,
                                 0);
            const bool rendered = host_.render(time, kBlock, main, key, outputs.data(), error);
            long allocations = 0, waits = 0;
            // Counts from the stop call are added even when the render failed, before that failure
            // returns.
            if (stop_ != nullptr) stop_(&allocations, &waits);
            allocations_ += allocations;
            waits_ += waits;
            if (!rendered) {
                problem_ = error.message;
                return;
            }
            // Only the block just written is checked, from position to position + 256.
            const SampleCensus census = takeCensus(output_, position, position + kBlock);
            if (census.nonFinite > 0 || census.subnormal > 0) {
                problem_ = "non-finite or subnormal output at block " + std::to_string(blocks_.load());
                return;
            }
            // Time advances in frames; the controller number advances by one per block.
            time += kBlock;
            ++controller;
            blocks_.fetch_add(1);
        }
    }

    // Not owned: the unit behind it must stay open until finish returns.
    UnitHost& host_;
    bool count_;
    std::mt19937_64 random_{1};
    Signal input_, key_, output_;
    uint32_t keyChannels_;
    VmcRenderCountersStart start_ = nullptr;
    VmcRenderCountersStop stop_ = nullptr;
    // These are atomic because one thread writes them while the other reads them during rendering.
    std::atomic<bool> running_{true};
    std::atomic<long> blocks_{0};
    // Written by the render thread; the checks read them once finish has joined it.
    long allocations_ = 0, waits_ = 0;
    std::string problem_;
    std::thread thread_;
};

} // namespace

// True only when a global dlsym lookup finds both counter functions, for instance through a
// preloaded interposer.
bool renderCountersLoaded() {
    return dlsym(RTLD_DEFAULT, "vmcRenderCountersStart") != nullptr &&
           dlsym(RTLD_DEFAULT, "vmcRenderCountersStop") != nullptr;
}

CheckOutcome checkRenderThread(const ValidationContext& context) {
    if (!renderCountersLoaded())
        return failed("no allocation-and-lock interposer is loaded; run with VMC_RENDER_COUNTERS naming "
                      "libvmc_render_counters.so (a sanitizer build has none)");
    std::mt19937_64 random = checkRandom(context, "realtime");
    ToolError error;
    ValidationUnit unit;
    UnitLayout layout;
    layout.keyChannels = 2;
    // Matches the 256-frame blocks that RenderThread renders.
    layout.maxFrames = 256;
    if (!unit.open(context.componentsFolder, layout, error)) return failed(error.message);
    CFPropertyListRef state = nullptr;
    // The unit's state is copied once up front so the loop can restore it. The copy is released
    // after the render thread has stopped.
    if (!unit.host().copyClassInfo(state, error)) return failed(error.message);
    const long wanted = context.quick ? 2000 : 20000;
    long rounds = 0;
    {
        // Meanwhile the main thread does what a host's main thread does: automation, state,
        // presets, the run loop.
        RenderThread renderer(unit.host(), 2, 2, true);
        std::vector<FactoryPreset> presets;
        unit.host().factoryPresets(presets, error);
        // Runs until the render thread has done the wanted number of blocks or has reported a
        // problem. Each round redraws every parameter. Rounds 0, 17, 34 and so on restore the
        // saved state, and rounds 0, 29, 58 and so on select presets 0, 1, 2 in turn, wrapping at
        // the end of the list.
        while (renderer.blocks() < wanted && renderer.problem().empty()) {
            unit.randomiseParameters(random);
            if (rounds % 17 == 0) unit.host().restoreClassInfo(state, "the saved state", error);
            if (rounds % 29 == 0 && !presets.empty())
                unit.host().selectFactoryPreset(presets[static_cast<size_t>(rounds / 29) % presets.size()],
                                                error);
            unit.host().pumpRunLoop();
            ++rounds;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Joining here, before the counts are read, makes the allocation and wait totals final.
        renderer.finish();
        CFRelease(state);
        // Counted allocations or waits fail the check even when a render problem was also
        // reported.
        if (renderer.allocations() != 0 || renderer.waits() != 0)
            return failed(std::to_string(renderer.allocations()) + " allocations and " +
                          std::to_string(renderer.waits()) + " waits on the render thread in " +
                          std::to_string(renderer.blocks() + 1) + " blocks");
        if (!renderer.problem().empty()) return failed(renderer.problem());
        return passed(
            std::to_string(renderer.blocks()) + " blocks with MIDI, the key input and " +
            std::to_string(rounds) +
            " rounds of automation, state and presets on the main thread: 0 allocations and 0 waits "
            "on the render thread");
    }
}

CheckOutcome checkEditorWhileRendering(const ValidationContext& context) {
    ToolError error;
    PanelSession session;
    PanelRequest request;
    request.componentsFolder = context.componentsFolder;
    if (!session.open(request, error)) return failed(error.message);
    const int openings = 100;
    const auto start = std::chrono::steady_clock::now();
    // Renders without a key input and without counting, so only render errors and bad samples can
    // fail it here.
    RenderThread renderer(session.host(), 2, 0, false);
    for (int k = 0; k < openings && renderer.problem().empty(); ++k) {
        // After creating each view and again after releasing it, the run loop gets a turn before
        // the next opening.
        NSView* view = session.createView(0, error);
        // Returning here destroys the renderer, whose destructor joins the thread.
        if (view == nullptr) return failed("opening " + std::to_string(k + 1) + ": " + error.message);
        session.host().pumpRunLoop();
        view->release();
        session.host().pumpRunLoop();
    }
    renderer.finish();
    if (!renderer.problem().empty()) return failed("rendering: " + renderer.problem());
    // The elapsed time covers the render thread's start, the openings and the thread's stop.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char text[160];
    std::snprintf(text, sizeof text,
                  "opened and closed %d times headless in %.0f ms while %ld blocks rendered", openings,
                  seconds * 1000.0, renderer.blocks());
    return passed(text);
}

} // namespace velmoranmc
