/*
 * Checks that a signal rendered through the Audio Unit, by way of RenderHost, matches the same
 * signal processed directly by DirectPath, sample for sample. Both paths load the same factory
 * preset and key-input setting. Each then processes kFrames in the same cycle of block sizes, so
 * their block boundaries fall at the same frames. Each Case fixes the main, output and key channel
 * counts. Outputs are compared with memcmp, so they must be bit-identical.
 */
#include <cstring>

#include "audiounit/RenderHost.h"
#include "common/TestSignal.h"
#include "product/effect/VelmoranMCParameters.h"

// A signal rendered through the Audio Unit equals the same signal run through the DSP host
// directly: the adapter adds nothing to the sound.

namespace {

// The cycle in kBlocks sums to 1418 frames, so 6000 frames take four full cycles (5672) and then a
// 512 block cut to the remaining 328 by the min in each loop.
constexpr size_t kFrames = 6000;
// Factory preset index loaded by both paths; renderThroughUnit selects it through PresentPreset,
// runDirectly through getFactoryPreset and loadState.
constexpr int32_t kPreset = 4;
// Block sizes a host might use, cycled; all within the maximum of 512.
constexpr UInt32 kBlocks[] = {512, 100, 37, 512, 256, 1};

struct Case {
    const char* name;
    UInt32 mainChannels;
    UInt32 outputChannels;
    UInt32 keyChannels;
    bool keyIn;
};

// The AU path's output channels for the case.
std::vector<std::vector<float>> renderThroughUnit(const Case& c) {
    // Key signals use seeds from 5 upward, so they never equal the main channels built from seeds
    // 0 and 1.
    Layout layout;
    layout.mainChannels = c.mainChannels;
    layout.outputChannels = c.outputChannels;
    layout.keyChannels = c.keyChannels;
    RenderHost host(layout);
    for (UInt32 k = 0; k < c.mainChannels; ++k)
        host.main.channels.push_back(testSignal(kFrames, static_cast<int>(k), 0.9f));
    for (UInt32 k = 0; k < c.keyChannels; ++k)
        host.key.channels.push_back(testSignal(kFrames, 5 + static_cast<int>(k), 0.9f));
    const AUPreset preset{kPreset, nullptr};
    EXPECT_EQ(AudioUnitSetProperty(host.unit(), kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0,
                                   &preset, sizeof preset),
              noErr);
    // Set after the preset, as in runDirectly, so the case's value is the one in effect whatever
    // the preset holds.
    EXPECT_EQ(AudioUnitSetParameter(host.unit(), VelmoranMC::kKeyIn, kAudioUnitScope_Global, 0,
                                    c.keyIn ? 1.0f : 0.0f, 0),
              noErr);

    std::vector<std::vector<float>> out(c.outputChannels, std::vector<float>(kFrames));
    size_t done = 0;
    for (size_t b = 0; done < kFrames; ++b) {
        const UInt32 frames =
            static_cast<UInt32>(std::min<size_t>(kBlocks[b % std::size(kBlocks)], kFrames - done));
        EXPECT_EQ(host.render(frames), noErr);
        for (UInt32 k = 0; k < c.outputChannels; ++k)
            std::memcpy(out[k].data() + done, host.out(k), frames * sizeof(float));
        done += frames;
    }
    return out;
}

std::vector<std::vector<float>> runDirectly(const Case& c) {
    const auto channels = static_cast<int32_t>(c.mainChannels);
    // Built with a 512-frame maximum, the largest entry in kBlocks.
    DirectPath direct(channels, static_cast<int32_t>(c.outputChannels), 48000.0f, 512);
    uint8_t chunk[8192];
    char name[64];
    const int32_t size = direct.effect().getFactoryPreset(kPreset, name, 63, chunk, sizeof chunk);
    EXPECT_GT(direct.effect().loadState(chunk, size), 0);
    direct.effect().setParameter(VelmoranMC::kKeyIn, c.keyIn ? 1.0f : 0.0f, true);

    std::vector<std::vector<float>> main, key;
    for (UInt32 k = 0; k < c.mainChannels; ++k)
        main.push_back(testSignal(kFrames, static_cast<int>(k), 0.9f));
    // The inputs array has 2 * channels slots, main first and key after. The cap keeps key indices
    // inside it, and unfilled slots stay nullptr.
    for (UInt32 k = 0; k < c.keyChannels && k < c.mainChannels; ++k)
        key.push_back(testSignal(kFrames, 5 + static_cast<int>(k), 0.9f));
    std::vector<std::vector<float>> out(c.outputChannels, std::vector<float>(kFrames));

    size_t done = 0;
    for (size_t b = 0; done < kFrames; ++b) {
        const auto frames =
            static_cast<int32_t>(std::min<size_t>(kBlocks[b % std::size(kBlocks)], kFrames - done));
        std::vector<const float*> inputs(static_cast<size_t>(2 * channels), nullptr);
        for (size_t k = 0; k < main.size(); ++k)
            inputs[k] = main[k].data() + done;
        for (size_t k = 0; k < key.size(); ++k)
            inputs[static_cast<size_t>(channels) + k] = key[k].data() + done;
        std::vector<float*> outputs;
        for (auto& channel : out)
            outputs.push_back(channel.data() + done);
        direct.process(inputs, outputs, frames);
        done += static_cast<size_t>(frames);
    }
    return out;
}

// A bitwise comparison: sizes must match, and any difference in a float's bits counts, even
// between 0.0 and -0.0.
bool same(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

} // namespace

TEST(EndToEnd, TheUnitSoundsLikeTheDSPHostItself) {
    const Case cases[] = {
        {"stereo", 2, 2, 0, false},
        {"stereo, key input on but unconnected", 2, 2, 0, true},
        {"stereo with a mono key", 2, 2, 1, true},
        {"stereo with a stereo key", 2, 2, 2, true},
        {"mono", 1, 1, 0, false},
        {"mono with a mono key", 1, 1, 1, true},
    };
    // Filled by the "key input on but unconnected" case. That case must come before the keyed
    // stereo cases, which index unconnectedKey[0].
    std::vector<std::vector<float>> unconnectedKey;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto unit = renderThroughUnit(c);
        const auto direct = runDirectly(c);
        ASSERT_EQ(unit.size(), direct.size());
        for (size_t k = 0; k < unit.size(); ++k)
            EXPECT_TRUE(same(unit[k], direct[k])) << "channel " << k;
        if (c.keyIn && c.keyChannels == 0 && c.mainChannels == 2) unconnectedKey = unit;
        // The key signal reaches the detectors: a loud key compresses where silence would not.
        if (c.keyIn && c.keyChannels > 0 && c.mainChannels == 2) {
            EXPECT_FALSE(same(unit[0], unconnectedKey[0]));
        }
    }
}

TEST(EndToEnd, OneInputTwoOutputsSendsTheProcessedMonoSignalToBoth) {
    const Case c{"mono in, stereo out", 1, 2, 0, false};
    const auto unit = renderThroughUnit(c);
    // The reference is a plain mono run; both stereo outputs must equal its single channel.
    const auto direct = runDirectly(Case{"mono", 1, 1, 0, false});
    EXPECT_TRUE(same(unit[0], direct[0]));
    EXPECT_TRUE(same(unit[1], direct[0]));
    // Guards against both outputs merely passing the input through unprocessed.
    EXPECT_FALSE(same(unit[0], testSignal(kFrames, 0, 0.9f)));
}
