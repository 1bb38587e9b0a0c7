#include "ConcurrentSession.h"
#include "common/TestSignal.h"
#include "framework/dsp/TQDSPFloatHost.h"

namespace {

constexpr int32_t kMixRamp = 82;

float mixTarget(RenderHost& host) {
    return host.adapter()->getDSPHost()->getFloat(kMixRamp, TQDSPValueKind::kRamped);
}

} // namespace

// While the host may render, the main thread only records its changes: the fields the kernel reads
// change at the render thread's next block.
TEST(RenderConcurrency, MainThreadChangesReachTheFieldsAtTheNextBlock) {
    RenderHost host;
    host.main.channels = {testSignal(4096, 0), testSignal(4096, 1)};
    ASSERT_EQ(host.render(256), noErr);
    const float before = mixTarget(host);
    ASSERT_EQ(AudioUnitSetParameter(host.unit(), 26, kAudioUnitScope_Global, 0, 0.3f, 0), noErr);
    EXPECT_EQ(mixTarget(host), before);
    ASSERT_EQ(host.render(256), noErr);
    EXPECT_FLOAT_EQ(mixTarget(host), 0.3f);

    // Uninitialised, nothing renders: the main thread writes at once.
    ASSERT_EQ(AudioUnitUninitialize(host.unit()), noErr);
    ASSERT_EQ(AudioUnitSetParameter(host.unit(), 26, kAudioUnitScope_Global, 0, 0.6f, 0), noErr);
    EXPECT_FLOAT_EQ(mixTarget(host), 0.6f);
}

// The ThreadSanitizer build reports any race of this session; every build checks what it left.
TEST(RenderConcurrency, RenderThreadAndMainThreadWorkSideBySide) {
    Layout layout;
    layout.keyChannels = 1;
    RenderHost host(layout);
    HostTimeline timeline;
    host.setHostCallbacks(hostCallbacks(timeline));
    host.main.channels = {testSignal(1 << 19, 0, 0.9f), testSignal(1 << 19, 1, 0.9f)};
    host.key.channels = {testSignal(1 << 19, 2, 0.9f)};

    ConcurrentSession session;
    session.blocks = 1500;
    session.mainThreadActions = 200;
    const ConcurrentSession::Outcome outcome = session.run(host);
    ASSERT_FALSE(outcome.timedOut) << "the main thread did only " << outcome.mainThreadActions << " of "
                                   << session.mainThreadActions << " actions in " << session.timeoutSeconds
                                   << " s of rendering";
    EXPECT_TRUE(outcome.renderedEveryBlock);
    EXPECT_TRUE(outcome.outputFinite);
    EXPECT_GE(outcome.blocks, session.blocks);
    EXPECT_GE(outcome.mainThreadActions, session.mainThreadActions);

    // The last word of the main thread lands with the next block.
    ASSERT_EQ(AudioUnitSetParameter(host.unit(), 26, kAudioUnitScope_Global, 0, 0.45f, 0), noErr);
    ASSERT_EQ(host.render(256), noErr);
    EXPECT_FLOAT_EQ(mixTarget(host), 0.45f);
}
