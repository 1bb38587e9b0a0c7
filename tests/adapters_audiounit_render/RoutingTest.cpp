/*
 * Tests AUAdapterRouting in both directions. routeInputs builds the effect's input pointer array
 * from the host's main and key buffer lists through a channel map. copyBusToHost copies one effect
 * output bus into a host buffer list through such a map. HostList fills each buffer with base plus
 * its index, so a pointer's first sample or a copied sample shows which channel it came from. Two
 * maps are used: identity, and a six-channel map that swaps the pair at 2 and 3 with the pair at 4
 * and 5.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "adapters/audiounit/AUAdapterRouting.h"

using namespace AUAdapterRouting;

namespace {

constexpr int32_t kIdentity[kMaxChannels] = {0, 1, 2, 3, 4, 5, 6, 7};
// Effect channels 2 and 3 read host channels 4 and 5, and the reverse; the output direction
// applies the same swap.
constexpr int32_t kSixChannels[kMaxChannels] = {0, 1, 4, 5, 2, 3, 6, 7};

// A host buffer list over channel vectors of `frames` samples; buffer c holds the value base + c.
struct HostList {
    HostList(UInt32 channels, UInt32 frames, float base) : data(channels, std::vector<float>(frames)) {
        list()->mNumberBuffers = channels;
        for (UInt32 c = 0; c < channels; ++c) {
            std::fill(data[c].begin(), data[c].end(), base + static_cast<float>(c));
            // One non-interleaved channel per buffer, with byte size frames * 4.
            list()->mBuffers[c] = {1, static_cast<UInt32>(frames * sizeof(float)), data[c].data()};
        }
    }
    AudioBufferList* list() { return reinterpret_cast<AudioBufferList*>(storage); }
    float* channel(size_t c) { return data[c].data(); }

    std::vector<std::vector<float>> data;
    // AudioBufferList declares one buffer inline, so this room holds the header plus 16 more, 17
    // buffers at most.
    alignas(AudioBufferList) std::byte storage[sizeof(AudioBufferList) + 16 * sizeof(AudioBuffer)]{};
};

} // namespace

TEST(Routing, MainChannelsThenKeyChannelsWithSilenceElsewhere) {
    float silence[4] = {};
    struct Case {
        const char* name;
        UInt32 mainChannels;
        UInt32 keyChannels;        // 0: no key bus pulled
        std::vector<int> expected; // per pointer: 100 + c main channel c, 200 + c key channel c, 0 silence
    };
    const Case cases[] = {
        {"stereo, key unconnected", 2, 0, {100, 101, 0, 0}},
        {"stereo, mono key", 2, 1, {100, 101, 200, 0}},
        {"stereo, stereo key", 2, 2, {100, 101, 200, 201}},
        {"mono, stereo key", 1, 2, {100, 200, 0, 0}},
        {"stereo, key with more channels", 2, 4, {100, 101, 200, 201, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostList main(c.mainChannels, 4, 100.0f);
        HostList key(c.keyChannels, 4, 200.0f);
        // After the call, every slot points either at a host channel or at the shared silence
        // buffer.
        float* inputs[kInputPointers];
        EXPECT_EQ(
            routeInputs(main.list(), c.keyChannels > 0 ? key.list() : nullptr, kIdentity, silence, inputs),
            static_cast<int32_t>(c.mainChannels));
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(inputs[i] == silence ? 0 : static_cast<int>(inputs[i][0]), c.expected[i])
                << "pointer " << i;
        for (size_t i = c.expected.size(); i < kInputPointers; ++i)
            EXPECT_EQ(inputs[i], silence) << "pointer " << i;
    }
}

TEST(Routing, SixChannelBusesSwapTheMiddlePairs) {
    float silence[4] = {};
    HostList main(6, 4, 100.0f);
    float* inputs[kInputPointers];
    ASSERT_EQ(routeInputs(main.list(), nullptr, kSixChannels, silence, inputs), 6);
    const int expected[6] = {100, 101, 104, 105, 102, 103};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(static_cast<int>(inputs[k][0]), expected[k]) << "effect channel " << k;

    // Output: host buffer 2 receives effect channel 4, host buffer 4 effect channel 2.
    HostList bus(6, 4, 10.0f);
    float* busBuffers[6];
    for (int k = 0; k < 6; ++k)
        busBuffers[k] = bus.channel(static_cast<size_t>(k));
    HostList host(6, 4, -1.0f);
    // Arguments after the buffers: buffer count 6, stride 6, bus 0. Host buffer h takes the bus
    // buffer the map names, so hosts 2 and 4 swap.
    copyBusToHost(busBuffers, 6, 6, 0, kSixChannels, *host.list(), 4);
    const float received[6] = {10, 11, 14, 15, 12, 13};
    for (size_t h = 0; h < 6; ++h)
        EXPECT_EQ(host.channel(h)[3], received[h]) << "host buffer " << h;
}

TEST(Routing, EachOutputBusTakesItsOwnBuffers) {
    HostList buses(6, 8, 20.0f); // three stereo buses
    float* busBuffers[6];
    for (size_t k = 0; k < 6; ++k)
        busBuffers[k] = buses.channel(k);
    for (int32_t bus = 0; bus < 3; ++bus) {
        HostList host(2, 8, -1.0f);
        // Stride 2 means bus n reads bus buffers 2n and 2n+1; bus 2 gets 24 and 25.
        copyBusToHost(busBuffers, 6, 2, bus, kIdentity, *host.list(), 8);
        EXPECT_EQ(host.channel(0)[7], 20.0f + static_cast<float>(2 * bus));
        EXPECT_EQ(host.channel(1)[7], 21.0f + static_cast<float>(2 * bus));
    }
}

TEST(Routing, HostBuffersWithoutABusBufferGetZeros) {
    HostList bus(2, 8, 5.0f);
    float* busBuffers[2] = {bus.channel(0), nullptr};
    // A bus beyond the buffers, a missing buffer, and a list wider than the stride.
    HostList beyond(2, 8, -1.0f);
    // Bus 1 at stride 2 would start at buffer 2, past the two provided, so every host buffer is
    // zeroed.
    copyBusToHost(busBuffers, 2, 2, 1, kIdentity, *beyond.list(), 8);
    EXPECT_EQ(beyond.channel(0)[0], 0.0f);
    EXPECT_EQ(beyond.channel(1)[0], 0.0f);
    HostList wide(4, 8, -1.0f);
    // Host 0 gets bus buffer 0. Host 1 maps to the null buffer, and hosts 2 and 3 map past the
    // stride, so all three get zeros.
    copyBusToHost(busBuffers, 2, 2, 0, kSixChannels, *wide.list(), 8);
    EXPECT_EQ(wide.channel(0)[7], 5.0f);
    for (size_t h = 1; h < 4; ++h)
        EXPECT_EQ(wide.channel(h)[7], 0.0f) << "host buffer " << h;
}
