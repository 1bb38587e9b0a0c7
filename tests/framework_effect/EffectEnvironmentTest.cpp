/*
 * Checks how the effect base reacts to its environment: attaching a host, sample rate and block
 * size changes, channel configurations, output bus names, and transport and time updates. Each
 * test compares the exact NotifyDsp sequence a RecordingHost logs. attachSequence builds the list
 * an attach produces, so the reattach test can reuse it.
 */
#include <gtest/gtest.h>

#include "TestEffect.h"

namespace {

// Attach starts with code 0 and announces each parameter with code 2 and its index. It then sends
// 13, 11 and 12, the same three codes reset() ends with in the transport test.
std::vector<HostCall> attachSequence(int32_t parameters) {
    std::vector<HostCall> expected{{"notify", 0, -1}};
    for (int32_t i = 0; i < parameters; ++i)
        expected.push_back({"notify", 2, i});
    expected.push_back({"notify", 13, -1});
    expected.push_back({"notify", 11, -1});
    expected.push_back({"notify", 12, -1});
    return expected;
}

} // namespace

TEST(EffectEnvironment, AttachAnnouncesEveryParameterAndResets) {
    TestEffect effect;
    RecordingHost host;
    EXPECT_FALSE(effect.isInitialised());
    effect.attachHost(&host);
    EXPECT_TRUE(effect.isInitialised());
    EXPECT_EQ(host.calls, attachSequence(4));
    EXPECT_FLOAT_EQ(effect.getParameter(3), 0.25f);
}

TEST(EffectEnvironment, SampleRateChangeDetachesAndReattaches) {
    TestEffect effect;
    RecordingHost host;
    effect.attachHost(&host);
    host.calls.clear();

    // These values cause no host calls, so they match the state after attach.
    effect.setSampleRateAndBlockSize(2048, 44100.0f);
    EXPECT_TRUE(host.calls.empty());

    // A new rate detaches (code 1), then runs the whole attach sequence again with the same host.
    effect.setSampleRateAndBlockSize(2048, 48000.0f);
    std::vector<HostCall> expected{{"notify", 1, -1}};
    for (const HostCall& call : attachSequence(4))
        expected.push_back(call);
    EXPECT_EQ(host.calls, expected);
    EXPECT_EQ(effect.getSampleRate(), 48000.0f);
    EXPECT_EQ(effect.getHost(), &host);

    // A zero rate is ignored, but the block size still applies, and the maximum follows it down to
    // 512.
    effect.setSampleRateAndBlockSize(512, 0.0f);
    EXPECT_EQ(effect.getSampleRate(), 48000.0f);
    EXPECT_EQ(effect.getBlockSize(), 512);
    EXPECT_EQ(effect.getMaxBlockSize(), 512);
}

TEST(EffectEnvironment, ChannelConfigurations) {
    TestEffect effect;
    RecordingHost host;
    effect.attachHost(&host);
    host.calls.clear();
    // The unsupported 3-in/3-out layout is refused without telling the host.
    EXPECT_FALSE(effect.setChannelConfig(3, 3));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(effect.setChannelConfig(2, 2));
    EXPECT_EQ(host.calls.front(), (HostCall{"notify", 1, -1}));
    host.calls.clear();
    // Setting the same accepted layout again succeeds silently.
    EXPECT_TRUE(effect.setChannelConfig(2, 2));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(effect.channelLayoutQuery(0), 1);
    EXPECT_EQ(effect.channelLayoutQuery(1), 2);
    EXPECT_EQ(effect.channelLayoutQuery(7), 0);

    // 2048 is accepted and 2049 refused, so 2048 is the largest block this effect processes here.
    EXPECT_TRUE(effect.canProcess(2048));
    EXPECT_FALSE(effect.canProcess(2049));
}

TEST(EffectEnvironment, OutputBusNamesFollowTheChannelCount) {
    struct Case {
        int32_t outputs;
        int32_t bus;
        const char* expected;
    };
    const Case cases[] = {
        {2, 0, "Stereo Out"}, {2, 1, "Stereo Aux 1"}, {1, 0, "Mono Out"}, {0, 0, "Empty Out"}};
    for (const Case& c : cases) {
        TestEffect effect;
        // Attaching a null host still initialises the effect, so a layout can be set.
        effect.attachHost(nullptr);
        // One input for any nonzero output count, none for zero, which stays within TestEffect's
        // two-channel limit.
        ASSERT_TRUE(effect.setChannelConfig(c.outputs > 0 ? 1 : 0, c.outputs));
        char name[32];
        effect.getOutputBusName(c.bus, name, 31);
        EXPECT_STREQ(name, c.expected);
    }

    // Accepts every layout, so a 12-output config reaches the fallback name.
    class Wide : public TestEffect {
    public:
        bool isChannelConfigSupported(int32_t, int32_t) override { return true; }
    } wide;
    wide.setChannelConfig(2, 12);
    char name[32];
    wide.getOutputBusName(0, name, 31);
    EXPECT_STREQ(name, "Unknown Out");
    // A limit of 5 cuts the name to five characters.
    wide.getOutputBusName(0, name, 5);
    EXPECT_STREQ(name, "Unkno");
}

TEST(EffectEnvironment, TransportAndTimeReachTheHostOnce) {
    TestEffect effect;
    RecordingHost host;
    effect.attachHost(&host);
    host.calls.clear();
    effect.setTempo(120.0f);
    effect.setBeatPosition(3.5);
    effect.setTimeSignature(6, 8);
    effect.transportStarted();
    effect.transportStopped();
    effect.setBypassed(true);
    effect.blockProcessed();
    effect.reset();
    // Each setter announces once, in call order. reset() emits the same trailing three codes as
    // attach.
    const std::vector<HostCall> expected{
        {"notify", 7, -1},  {"notify", 8, -1},  {"notify", 9, -1},  {"notify", 5, -1},  {"notify", 6, -1},
        {"notify", 10, -1}, {"notify", 14, -1}, {"notify", 13, -1}, {"notify", 11, -1}, {"notify", 12, -1}};
    EXPECT_EQ(host.calls, expected);
    EXPECT_EQ(effect.getTimeSigDenominator(), 8);
    EXPECT_TRUE(effect.isBypassed());

    // Detaching sends code 1 and clears the host pointer.
    effect.detachHost();
    EXPECT_EQ(host.calls.back(), (HostCall{"notify", 1, -1}));
    EXPECT_EQ(effect.getHost(), nullptr);
}
