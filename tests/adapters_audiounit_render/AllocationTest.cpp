#include <pthread.h>

#include "ConcurrentSession.h"
#include "audiounit/RenderHost.h"
#include "common/TestSignal.h"
#include "tools/rendercounters/RenderThreadCounters.h"

// The component binary binds to the counting functions of this executable, so the render path
// can be shown to allocate nothing and never wait.

namespace {

// Renders with the count running; answers the allocations seen.
long countedRender(RenderHost& host, UInt32 frames, OSStatus& status) {
    RenderThreadCounters::start();
    status = host.render(frames);
    return RenderThreadCounters::stop().allocations;
}

} // namespace

TEST(RenderAllocation, TheCountSeesAllocationsOfTheComponent) {
    // The count is worth something only if it sees what the component binary allocates.
    RenderHost host;
    RenderThreadCounters::start();
    CFPropertyListRef state = nullptr;
    UInt32 size = sizeof state;
    const OSStatus status = AudioUnitGetProperty(host.unit(), kAudioUnitProperty_ClassInfo,
                                                 kAudioUnitScope_Global, 0, &state, &size);
    // The listener system and the run loop wait on their locks when the main thread drives them.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
    const RenderThreadCounters::Counts counts = RenderThreadCounters::stop();
    ASSERT_EQ(status, noErr);
    EXPECT_GT(counts.allocations, 0);
    if (RenderThreadCounters::countsWaits()) {
        EXPECT_GT(counts.waits, 0);
    }
    CFRelease(state);
}

TEST(RenderAllocation, RenderingAllocatesNothing) {
    struct Case {
        const char* name;
        UInt32 mainChannels;
        UInt32 outputChannels;
        UInt32 keyChannels;
    };
    for (const Case& c :
         {Case{"stereo with mono key", 2, 2, 1}, Case{"stereo", 2, 2, 0}, Case{"mono to stereo", 1, 2, 0}}) {
        SCOPED_TRACE(c.name);
        Layout layout;
        layout.mainChannels = c.mainChannels;
        layout.outputChannels = c.outputChannels;
        layout.keyChannels = c.keyChannels;
        RenderHost host(layout);
        HostTimeline timeline;
        host.setHostCallbacks(hostCallbacks(timeline));
        host.main.channels = {testSignal(1 << 15, 0, 0.9f), testSignal(1 << 15, 1, 0.9f)};
        host.key.channels = {testSignal(1 << 15, 2, 0.9f)};

        long seen = 0;
        OSStatus status = noErr;
        // The first render (with its reset), then transport, tempo and metre changes, silence
        // (with its reset), and 0 frames.
        for (int block = 0; block < 24; ++block) {
            timeline.tempo = 100.0 + block;
            timeline.beat = block * 0.5;
            timeline.playing = block % 7 != 3;
            timeline.numerator = block < 12 ? 4.0f : 6.0f;
            timeline.denominator = block < 12 ? 4 : 8;
            host.main.silent = host.key.silent = block >= 16 && block < 20;
            const UInt32 frames = block == 21 ? 0 : (block % 3 == 0 ? 512 : 200);
            seen += countedRender(host, frames, status);
            ASSERT_EQ(status, noErr) << "block " << block;
        }
        EXPECT_EQ(seen, 0);
    }
}

// The render thread of a host at work: blocks, MIDI controllers (learnt ones too) and everything the
// main thread does meanwhile. Not one allocation and not one call that can wait on that thread.
TEST(RenderAllocation, TheRenderThreadNeverWaitsNorAllocatesWhileTheMainThreadWorks) {
    Layout layout;
    layout.keyChannels = 2;
    RenderHost host(layout);
    HostTimeline timeline;
    host.setHostCallbacks(hostCallbacks(timeline));
    host.main.channels = {testSignal(1 << 18, 0, 0.9f), testSignal(1 << 18, 1, 0.9f)};
    host.key.channels = {testSignal(1 << 18, 2, 0.9f), testSignal(1 << 18, 3, 0.9f)};

    RenderThreadCounters::Counts total;
    ConcurrentSession session;
    session.beginRenderWork = [] { RenderThreadCounters::start(); };
    session.endRenderWork = [&] {
        const RenderThreadCounters::Counts counts = RenderThreadCounters::stop();
        total.allocations += counts.allocations;
        total.waits += counts.waits;
    };
    const ConcurrentSession::Outcome outcome = session.run(host);
    ASSERT_FALSE(outcome.timedOut) << "the main thread did only " << outcome.mainThreadActions << " of "
                                   << session.mainThreadActions << " actions in " << session.timeoutSeconds
                                   << " s of rendering";
    EXPECT_TRUE(outcome.renderedEveryBlock);
    EXPECT_TRUE(outcome.outputFinite);
    EXPECT_GE(outcome.blocks, session.blocks);
    EXPECT_GE(outcome.mainThreadActions, session.mainThreadActions);
    EXPECT_EQ(total.allocations, 0);
    EXPECT_EQ(total.waits, 0);
}
