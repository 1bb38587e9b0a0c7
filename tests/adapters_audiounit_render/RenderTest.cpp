/*
 * Drives the Audio Unit's render call through RenderHost and counts, in the host's spy, the
 * notifications the effect received: reset, block begin, end and processed, transport, tempo, time
 * signature and beat position. The spy is cleared before the steps under test, so earlier renders
 * do not count. Outputs are pre-filled with non-zero values where a test needs to prove that the
 * unit itself wrote zeros. The tests cover silence flags, zero, oversized and failing renders,
 * host time polling by the timer, buffer growth after layout and maximum-frame changes, and
 * in-place processing. On x86-64 they also check that the MXCSR control state comes back unchanged
 * after rendering.
 */
#include <cmath>
#include <cstring>

#include "audiounit/RenderHost.h"
#include "common/TestSignal.h"
#include "corefoundation/CFTestHelpers.h"
#include "framework/dsp/TQDSPFloatHost.h"
#include "framework/runner/TQDenormalScope.h"
#include "product/effect/VelmoranMCParameters.h"
#include "sdk/corefoundation/CFRunLoop.h"

namespace {

constexpr AudioUnitRenderActionFlags kSilent = kAudioUnitRenderAction_OutputIsSilence;

// Exact comparison: any non-zero sample, however small, counts.
bool allZero(const float* data, UInt32 frames) {
    for (UInt32 n = 0; n < frames; ++n)
        if (data[n] != 0.0f) return false;
    return true;
}

void feedStereo(RenderHost& host, size_t frames) {
    // Replaces the main source's channels, so `frames` must cover every block the test renders.
    host.main.channels = {testSignal(frames, 0), testSignal(frames, 1)};
}

} // namespace

TEST(Render, FirstRenderResetsTheEffectOnce) {
    RenderHost host;
    feedStereo(host, 4096);
    host.spy().clear();
    ASSERT_EQ(host.render(256), noErr);
    // Only the first render resets; later renders add block notifications but no further reset.
    EXPECT_EQ(host.spy().count(kTQNotifyReset), 1);
    ASSERT_EQ(host.render(256), noErr);
    ASSERT_EQ(host.render(256), noErr);
    EXPECT_EQ(host.spy().count(kTQNotifyReset), 1);
    EXPECT_EQ(host.spy().count(kTQNotifyBlockBegin), 3);
    EXPECT_EQ(host.spy().count(kTQNotifyBlockEnd), 3);
    EXPECT_EQ(host.spy().count(kTQNotifyBlockProcessed), 3);
}

TEST(Render, SilentBlocksAreZeroedMarkedAndResetOnce) {
    RenderHost host;
    // 16384 frames cover the five 256-frame renders here with room to spare.
    feedStereo(host, 1 << 14);
    AudioUnitRenderActionFlags flags = 0;
    ASSERT_EQ(host.render(256, &flags), noErr);
    EXPECT_EQ(flags & kSilent, 0u);
    EXPECT_FALSE(allZero(host.out(0), 256));

    // The source says "silent" over audio that is not: what counts is the flag.
    host.main.silent = true;
    host.spy().clear();
    for (int block = 0; block < 3; ++block) {
        // Non-zero fill, so the zeros checked below must have been written by the unit.
        host.fillOutputs(0.25f);
        ASSERT_EQ(host.render(256, &flags), noErr);
        EXPECT_NE(flags & kSilent, 0u);
        EXPECT_TRUE(allZero(host.out(0), 256));
        EXPECT_TRUE(allZero(host.out(1), 256));
    }
    // The run of three silent blocks yields one reset in total, not one per block, and processes
    // nothing.
    EXPECT_EQ(host.spy().count(kTQNotifyReset), 1);
    EXPECT_EQ(host.spy().count(kTQNotifyBlockProcessed), 0);

    host.main.silent = false;
    ASSERT_EQ(host.render(256, &flags), noErr);
    EXPECT_EQ(flags & kSilent, 0u);
    EXPECT_FALSE(allZero(host.out(0), 256));
    // Returning to sound processes again without a second reset.
    EXPECT_EQ(host.spy().count(kTQNotifyReset), 1);
    EXPECT_EQ(host.spy().count(kTQNotifyBlockProcessed), 1);
}

TEST(Render, SilentMainWithSoundingKeyIsProcessed) {
    Layout layout;
    layout.keyChannels = 2;
    RenderHost host(layout);
    feedStereo(host, 4096);
    host.key.channels = {testSignal(4096, 2), testSignal(4096, 3)};
    host.main.silent = true;
    AudioUnitRenderActionFlags flags = 0;
    ASSERT_EQ(host.render(256, &flags), noErr);
    // The block is processed because the key still sounds. The silence flag appears only once both
    // main and key report silence.
    EXPECT_EQ(flags & kSilent, 0u);
    EXPECT_EQ(host.spy().count(kTQNotifyBlockProcessed), 1);

    host.key.silent = true;
    ASSERT_EQ(host.render(256, &flags), noErr);
    EXPECT_NE(flags & kSilent, 0u);
}

TEST(Render, ZeroFramesProcessNothingButEndTheBlock) {
    RenderHost host;
    feedStereo(host, 4096);
    // Renders once first so the first-render reset is out of the way before the spy is cleared.
    ASSERT_EQ(host.render(64), noErr);
    host.spy().clear();
    ASSERT_EQ(host.render(0), noErr);
    EXPECT_EQ(host.spy().count(kTQNotifyBlockBegin), 1);
    EXPECT_EQ(host.spy().count(kTQNotifyBlockEnd), 1);
    EXPECT_EQ(host.spy().count(kTQNotifyBlockProcessed), 0);
    EXPECT_EQ(host.spy().count(kTQNotifyReset), 0);

    // The empty block took no time: the next block starts at the same time stamp and renders.
    host.fillOutputs(0.0f);
    ASSERT_EQ(host.render(64), noErr);
    EXPECT_EQ(host.spy().count(kTQNotifyBlockProcessed), 1);
    EXPECT_FALSE(allZero(host.out(0), 64));
}

TEST(Render, FrameCountsAboveTheMaximumAreRefused) {
    RenderHost host;
    feedStereo(host, 4096);
    host.spy().clear();
    // 513 is one above the default maximum of 512. It is refused before any block begins, while
    // 512 itself is accepted.
    EXPECT_EQ(host.render(513), kAudioUnitErr_TooManyFramesToProcess);
    EXPECT_EQ(host.spy().count(kTQNotifyBlockBegin), 0);
    EXPECT_EQ(host.render(512), noErr);
}

TEST(Render, WithoutAConnectedInputNothingIsProcessed) {
    Layout layout;
    layout.connectMain = false;
    RenderHost host(layout);
    host.spy().clear();
    // With no main input connected, the render fails before a block begins.
    EXPECT_EQ(host.render(64), kAudioUnitErr_NoConnection);
    EXPECT_EQ(host.spy().count(kTQNotifyBlockBegin), 0);
}

TEST(Render, AFailedPullIsReturned) {
    RenderHost host;
    // The source's pull failure code comes back as the render's own result.
    host.main.failure = kAudio_ParamError;
    EXPECT_EQ(host.render(64), kAudio_ParamError);
}

TEST(Render, ABlockTheEffectRefusesIsSilence) {
    RenderHost host;
    feedStereo(host, 4096);
    ASSERT_EQ(host.render(256), noErr);
    // The effect now takes at most 64 frames, while the unit still allows 512.
    host.effect()->setSampleRateAndBlockSize(64, 48000.0f);
    // Fills outputs with 0.5 so the checks prove the unit zeroed them.
    host.fillOutputs(0.5f);
    host.spy().clear();
    AudioUnitRenderActionFlags flags = 0;
    ASSERT_EQ(host.render(128, &flags), noErr);
    EXPECT_TRUE(allZero(host.out(0), 128));
    EXPECT_TRUE(allZero(host.out(1), 128));
    EXPECT_NE(flags & kSilent, 0u);
    EXPECT_EQ(host.spy().count(kTQNotifyBlockProcessed), 0);
}

// Transport and host time -----------------------------------------------------------------------

TEST(Render, AHostWithoutTransportStateCountsAsPlaying) {
    HostTimeline timeline;
    struct Case {
        const char* name;
        bool withCallbacks;
        bool withTransport;
        bool playing;
        int started;
    };
    // started is the expected count of transport starts over three blocks. A host with no
    // callbacks, or with callbacks but no transport state, counts as playing. A stopped host sends
    // neither a start nor a stop.
    for (const Case& c :
         {Case{"no callbacks", false, false, false, 1}, Case{"no transport", true, false, false, 1},
          Case{"stopped", true, true, false, 0}, Case{"playing", true, true, true, 1}}) {
        SCOPED_TRACE(c.name);
        RenderHost host;
        feedStereo(host, 4096);
        // One timeline serves every case, so playing is set anew for each.
        timeline.playing = c.playing;
        if (c.withCallbacks) host.setHostCallbacks(hostCallbacks(timeline, c.withTransport));
        host.spy().clear();
        for (int block = 0; block < 3; ++block)
            ASSERT_EQ(host.render(128), noErr);
        EXPECT_EQ(host.spy().count(kTQNotifyTransportStarted), c.started);
        EXPECT_EQ(host.spy().count(kTQNotifyTransportStopped), 0);
    }
}

TEST(Render, TransportFollowsTheHostAndResetStopsIt) {
    HostTimeline timeline;
    RenderHost host;
    feedStereo(host, 1 << 14);
    host.setHostCallbacks(hostCallbacks(timeline));
    host.spy().clear();
    ASSERT_EQ(host.render(128), noErr);
    timeline.playing = false;
    ASSERT_EQ(host.render(128), noErr);
    ASSERT_EQ(host.render(128), noErr);
    // Notifications come only on a change: one start, then one stop for two stopped blocks.
    EXPECT_EQ(host.spy().count(kTQNotifyTransportStarted), 1);
    EXPECT_EQ(host.spy().count(kTQNotifyTransportStopped), 1);

    timeline.playing = true;
    ASSERT_EQ(host.render(128), noErr);
    // Playing again adds a second start, and the reset that follows stops the transport, giving a
    // second stop.
    EXPECT_EQ(AudioUnitReset(host.unit(), kAudioUnitScope_Global, 0), noErr);
    EXPECT_EQ(host.spy().count(kTQNotifyTransportStarted), 2);
    EXPECT_EQ(host.spy().count(kTQNotifyTransportStopped), 2);
}

TEST(Render, TempoAndTimeSignatureChangesReachTheEffectOnce) {
    HostTimeline timeline;
    RenderHost host;
    feedStereo(host, 1 << 14);
    host.setHostCallbacks(hostCallbacks(timeline));
    host.spy().clear();
    ASSERT_EQ(host.render(128), noErr);
    EXPECT_EQ(host.spy().count(kTQNotifyTempo), 1);
    EXPECT_EQ(host.spy().count(kTQNotifyTimeSignature), 1);
    // 120 is the timeline's tempo when untouched.
    EXPECT_EQ(host.effect()->getTempo(), 120.0f);

    timeline.tempo = 121.0;
    ASSERT_EQ(host.render(128), noErr);
    ASSERT_EQ(host.render(128), noErr);
    // Tempo 121 held over two renders adds a single notification.
    EXPECT_EQ(host.spy().count(kTQNotifyTempo), 2);
    EXPECT_EQ(host.effect()->getTempo(), 121.0f);

    timeline.numerator = 6.0f;
    timeline.denominator = 8;
    ASSERT_EQ(host.render(128), noErr);
    ASSERT_EQ(host.render(128), noErr);
    EXPECT_EQ(host.spy().count(kTQNotifyTimeSignature), 2);
    EXPECT_EQ(host.effect()->getTimeSigNumerator(), 6);
    EXPECT_EQ(host.effect()->getTimeSigDenominator(), 8);

    timeline.beat = 4.5;
    ASSERT_EQ(host.render(128), noErr);
    EXPECT_EQ(host.effect()->getBeatPosition(), 4.5);
    const int beats = host.spy().count(kTQNotifyBeatPosition);
    ASSERT_EQ(host.render(128), noErr);
    // An unchanged beat position on the next render sends no further notification.
    EXPECT_EQ(host.spy().count(kTQNotifyBeatPosition), beats);
}

// Timer -----------------------------------------------------------------------------------------

TEST(RenderTimer, BeforeTheFirstRenderOnlyTheIdleNotificationGoes) {
    HostTimeline timeline;
    timeline.tempo = 99.0;
    RenderHost host;
    host.setHostCallbacks(hostCallbacks(timeline));
    host.spy().clear();
    // With no render yet, the timer gives only its idle notification (counted as one
    // BlockProcessed) and ignores the host's tempo of 99 and its transport.
    host.adapter()->timerFired();
    EXPECT_EQ(host.spy().count(kTQNotifyBlockProcessed), 1);
    EXPECT_EQ(host.spy().count(kTQNotifyTempo), 0);
    EXPECT_EQ(host.spy().count(kTQNotifyTransportStarted), 0);
}

TEST(RenderTimer, PollsTheHostAndTellsWhetherRenderingStopped) {
    HostTimeline timeline;
    RenderHost host;
    feedStereo(host, 4096);
    host.setHostCallbacks(hostCallbacks(timeline));
    ASSERT_EQ(host.render(128), noErr);
    host.adapter()->timerFired();
    ASSERT_EQ(host.render(128), noErr);
    host.spy().clear();

    host.adapter()->timerFired();
    // A render happened since the previous tick, so the flag stays false.
    EXPECT_FALSE(host.effect()->getHostFlag());
    host.adapter()->timerFired();
    // No render between these two ticks, so the flag reports that rendering stopped.
    EXPECT_TRUE(host.effect()->getHostFlag());
    ASSERT_EQ(host.render(128), noErr);
    host.adapter()->timerFired();
    EXPECT_FALSE(host.effect()->getHostFlag());

    timeline.tempo = 140.0;
    timeline.playing = false;
    // The timer alone picks up the new tempo and the stopped transport.
    host.adapter()->timerFired();
    EXPECT_EQ(host.effect()->getTempo(), 140.0f);
    EXPECT_EQ(host.spy().count(kTQNotifyTransportStopped), 1);
    // Four timer ticks at one idle notification each, plus the one render at 416.
    EXPECT_EQ(host.spy().count(kTQNotifyBlockProcessed), 4 + 1);
}

TEST(RenderTimer, RunsWhileTheHostPumpsTheMainRunLoop) {
    RenderHost host;
    host.spy().clear();
    // The timer fires while the run loop is pumped, with no render at all; two notifications show
    // it repeats.
    EXPECT_TRUE(runLoopUntil([&] { return host.spy().count(kTQNotifyBlockProcessed) >= 2; }))
        << host.spy().count(kTQNotifyBlockProcessed) << " blocks processed";
}

// Buffers ---------------------------------------------------------------------------------------

TEST(RenderBuffers, GrowWithTheChannelCount) {
    Layout mono;
    mono.mainChannels = mono.outputChannels = 1;
    RenderHost host(mono);
    feedStereo(host, 4096);
    ASSERT_EQ(host.render(256), noErr);
    // The unit is uninitialised, switched to the default stereo layout and initialised again.
    ASSERT_EQ(AudioUnitUninitialize(host.unit()), noErr);
    host.applyLayout(Layout{});
    ASSERT_EQ(host.initialize(), noErr);
    // Rewinds the source so this host renders the same input as the fresh host, and the outputs
    // can be compared bitwise.
    host.main.position = 0;

    RenderHost fresh;
    feedStereo(fresh, 4096);
    for (int block = 0; block < 4; ++block) {
        ASSERT_EQ(host.render(256), noErr);
        ASSERT_EQ(fresh.render(256), noErr);
        // A non-zero second channel shows that buffers for the added channel exist after the
        // layout change.
        EXPECT_FALSE(allZero(host.out(1), 256));
        EXPECT_EQ(std::memcmp(host.out(1), fresh.out(1), 256 * sizeof(float)), 0) << "block " << block;
    }
}

TEST(RenderBuffers, GrowWithTheMaximumFramesWhileInitialised) {
    Layout small;
    small.maxFrames = 128;
    RenderHost host(small);
    feedStereo(host, 8192);
    ASSERT_EQ(host.render(128), noErr);
    // Raised while the unit stays initialised; the 8192-frame source covers 128 plus 2048.
    host.setMaximumFrames(2048);
    host.fillOutputs(0.0f);
    ASSERT_EQ(host.render(2048), noErr);
    // Non-zero output in the second half shows the buffers grew to hold the full 2048 frames.
    EXPECT_FALSE(allZero(host.out(0) + 1024, 1024));
}

TEST(RenderBuffers, InPlaceProcessingSoundsTheSame) {
    struct Case {
        const char* name;
        UInt32 inputs;
        UInt32 outputs;
    };
    for (const Case& c : {Case{"stereo", 2, 2}, Case{"mono to stereo", 1, 2}}) {
        SCOPED_TRACE(c.name);
        Layout layout;
        layout.mainChannels = c.inputs;
        layout.outputChannels = c.outputs;
        RenderHost inPlace(layout);
        RenderHost separate(layout);
        const UInt32 on = 1;
        ASSERT_EQ(AudioUnitSetProperty(inPlace.unit(), kAudioUnitProperty_InPlaceProcessing,
                                       kAudioUnitScope_Global, 0, &on, sizeof on),
                  noErr);
        feedStereo(inPlace, 4096);
        feedStereo(separate, 4096);
        for (int block = 0; block < 4; ++block) {
            // Outputs are filled with 9.0 before each block so leftovers cannot pass for rendered
            // audio in the in-place host.
            inPlace.fillOutputs(9.0f);
            ASSERT_EQ(inPlace.render(256), noErr);
            ASSERT_EQ(separate.render(256), noErr);
            for (UInt32 k = 0; k < c.outputs; ++k)
                EXPECT_EQ(std::memcmp(inPlace.out(k), separate.out(k), 256 * sizeof(float)), 0)
                    << "channel " << k;
        }
    }
}

// Floating-point control state ------------------------------------------------------------------

#if defined(__x86_64__)
TEST(RenderDenormals, TheControlStateIsRestoredAfterRendering) {
    RenderHost host;
    feedStereo(host, 4096);
    const unsigned original = _mm_getcsr();
    // Clears flush-to-zero and denormals-are-zero first, so any change the render made to them
    // would show below.
    _mm_setcsr(original & ~(TQDenormalScope::kFlushToZeroBit | TQDenormalScope::kDenormalsAreZeroBit));
    const unsigned before = _mm_getcsr();
    ASSERT_EQ(host.render(256), noErr);
    // The render's denormal scope must put back exactly the state it found.
    EXPECT_EQ(_mm_getcsr(), before);
    _mm_setcsr(original);
}

TEST(RenderDenormals, TheScopeSetsWhatTheProcessorOffers) {
    // The exception flags (the low six bits) record what the arithmetic below met.
    const auto control = [] { return _mm_getcsr() & ~0x3Fu; };
    const unsigned original = _mm_getcsr();
    const unsigned cleared =
        original & ~(TQDenormalScope::kFlushToZeroBit | TQDenormalScope::kDenormalsAreZeroBit);
    struct Case {
        uint32_t flags;
        unsigned bits;
    };
    // Each case maps CPU flags to the MXCSR bits expected, 0x8000 for flush-to-zero and 0x40 for
    // denormals-are-zero. Nothing is set without kTQCpuMXCSR, even when both feature flags are
    // present.
    for (const Case& c : {Case{0, 0}, Case{kTQCpuMXCSR, 0}, Case{kTQCpuMXCSR | kTQCpuFlushToZero, 0x8000},
                          Case{kTQCpuMXCSR | kTQCpuFlushToZero | kTQCpuDenormalsAreZero, 0x8040},
                          Case{kTQCpuFlushToZero | kTQCpuDenormalsAreZero, 0}}) {
        _mm_setcsr(cleared);
        {
            const TQDenormalScope scope(c.flags);
            EXPECT_EQ(control(), (cleared | c.bits) & ~0x3Fu) << std::hex << c.flags;
            // Denormal results flush to zero only with the bit set.
            volatile float tiny = 1.0e-38f;
            // 1e-40 is below the smallest normal float, about 1.18e-38, so the product is denormal
            // unless flush-to-zero makes it 0.
            volatile float result = tiny * 0.01f;
            EXPECT_EQ(result == 0.0f, (c.bits & 0x8000) != 0) << std::hex << c.flags;
        }
        // Leaving the scope restores the cleared control bits.
        EXPECT_EQ(control(), cleared & ~0x3Fu);
    }
    _mm_setcsr(original);
}
#endif
