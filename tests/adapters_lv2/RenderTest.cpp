/*
 * Checks that the LV2 plug-in gives the same bits as the Audio Unit host path for the same
 * programme and settings, over irregular block sizes, for the stereo and mono variants. The
 * reference effect supplies the parameter ranges and the conversions between normalised and port
 * values. spreadSettings chooses one value per parameter, which goes to both hosts, and sameBits
 * compares outputs byte for byte. Other tests check that the latency port follows the oversampling
 * control, that long host blocks match the same audio handed in short pieces, and that NaN and
 * infinite inputs give finite outputs and meters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "LilvHost.h"
#include "Reference.h"
#include "adapters/lv2/LV2PortLayout.h"
#include "adapters/lv2/LV2PortValues.h"
#include "audiounit/RenderHost.h"
#include "common/TestSignal.h"

using LV2Identity::Variant;

namespace {

// Host values for every parameter: bypasses and the bank stay at their defaults, the rest spread over
// their ranges.
std::vector<float> spreadSettings(TQEffectInterface& effect) {
    // One value per parameter index: a step index for stepped parameters and a normalised value
    // for the others.
    std::vector<float> values;
    for (int32_t i = 0; i < effect.getNumParameters(); ++i) {
        char name[64] = {};
        effect.getParameterName(i, name, 63);
        const int32_t steps = effect.getParameterSteps(i);
        const float defaultValue = effect.getParameterDefault(i);
        // A parameter is kept at its default when its name contains "Bypass" or is exactly "Bank".
        const bool keep = std::strstr(name, "Bypass") != nullptr || std::strcmp(name, "Bank") == 0;
        // Stepped parameters take (i * 7 + 3) % steps; for example, i = 2 with 4 steps gives 17 %
        // 4 = 1.
        if (steps >= 2)
            values.push_back(keep ? static_cast<float>(effect.valueToStep(i, defaultValue))
                                  : static_cast<float>((i * 7 + 3) % steps));
        else {
            // A value a port in the control's unit carries exactly, so that both hosts set the same.
            const LV2PortValues ports(effect);
            // For example, i = 0 gives 0.37, and i = 2 gives 1.11, which fmod wraps to 0.11.
            const float spread = keep ? defaultValue : std::fmod(0.37f * static_cast<float>(i + 1), 1.0f);
            // The round trip through the port unit gives a normalised value that the LV2 port will
            // reproduce exactly.
            values.push_back(ports.toNormalised(i, ports.toPort(i, spread)));
        }
    }
    return values;
}

// memcmp compares raw bytes, so +0 and -0 count as different, while NaNs with the same bit pattern
// count as equal.
bool sameBits(const Channels& a, const Channels& b) {
    if (a.size() != b.size()) return false;
    for (size_t c = 0; c < a.size(); ++c)
        if (a[c].size() != b[c].size() ||
            std::memcmp(a[c].data(), b[c].data(), a[c].size() * sizeof(float)) != 0)
            return false;
    return true;
}

} // namespace

// The same programme and settings through the Audio Unit host path and through the LV2 plug-in,
// block for block.
TEST(LV2Render, SameBitsAsTheAudioUnit) {
    struct Case {
        Variant variant;
        UInt32 channels;
    };
    // The block sizes repeat in turn; one cycle is 1262 frames, and the last block is cut short at
    // 48000 frames.
    const std::vector<int32_t> blocks = {512, 200, 37, 512, 1};
    const size_t frames = 48000;
    for (const Case& c : {Case{Variant::Stereo, 2}, Case{Variant::Mono, 1}}) {
        SCOPED_TRACE(LV2Identity::variantName(c.variant));
        ReferenceEffect reference;
        const std::vector<float> settings = spreadSettings(*reference);
        Channels main, key;
        for (UInt32 k = 0; k < c.channels; ++k) {
            main.push_back(testSignal(frames, static_cast<int>(k), 0.9f));
            key.push_back(testSignal(frames, static_cast<int>(k) + 2, 0.7f));
        }

        Layout layout;
        layout.mainChannels = layout.outputChannels = layout.keyChannels = c.channels;
        // 512 matches the largest block in the cycle and the maxBlock given to the LV2 instance.
        layout.maxFrames = 512;
        RenderHost unit(layout);
        for (size_t i = 0; i < settings.size(); ++i)
            ASSERT_EQ(AudioUnitSetParameter(unit.unit(), static_cast<AudioUnitParameterID>(i),
                                            kAudioUnitScope_Global, 0, settings[i], 0),
                      noErr);
        unit.main.channels = main;
        unit.key.channels = key;
        Channels fromUnit(c.channels, std::vector<float>(frames));
        size_t done = 0;
        for (size_t b = 0; done < frames; ++b) {
            const auto count = static_cast<UInt32>(
                std::min<size_t>(static_cast<size_t>(blocks[b % blocks.size()]), frames - done));
            ASSERT_EQ(unit.render(count), noErr);
            for (UInt32 k = 0; k < c.channels; ++k)
                std::copy_n(unit.out(k), count, fromUnit[k].begin() + static_cast<long>(done));
            done += count;
        }

        LV2Instance plugin(c.variant, 512);
        ASSERT_TRUE(plugin.valid());
        const LV2PortValues ports(*reference);
        const LV2PortLayout portLayout(static_cast<int32_t>(c.channels), reference->getNumParameters(),
                                       reference->getNumOutputParameters());
        for (size_t i = 0; i < settings.size(); ++i) {
            const auto index = static_cast<int32_t>(i);
            // Stepped parameters go to their ports as step indices; the others are converted to
            // the port's unit.
            plugin.port(portLayout.control(index)) =
                reference->getParameterSteps(index) >= 2 ? settings[i] : ports.toPort(index, settings[i]);
        }
        const Channels fromPlugin = plugin.render(main, key, blocks);

        EXPECT_TRUE(sameBits(fromUnit, fromPlugin));
        // The peak check guards against a match that holds only because both outputs are silent.
        float peak = 0.0f;
        for (const auto& channel : fromPlugin)
            for (const float x : channel)
                peak = std::max(peak, std::fabs(x));
        EXPECT_GT(peak, 0.01f) << "the comparison is worth something only with sound";
    }
}

// A host block longer than the plug-in's maximum is processed in pieces: as if the host had handed
// the pieces itself.
// The latency port reports what the Oversampling port asks for from the next run on.
TEST(LV2Render, TheLatencyPortFollowsOversampling) {
    LV2Instance plugin(Variant::Stereo, 512);
    ASSERT_TRUE(plugin.valid());
    ReferenceEffect reference;
    const LV2PortLayout layout(2, reference->getNumParameters(), reference->getNumOutputParameters());
    const Channels silence(2, std::vector<float>(512, 0.0f));
    for (const auto& [step, frames] :
         {std::pair{2.0f, 89.0f}, std::pair{1.0f, 81.0f}, std::pair{0.0f, 0.0f}}) {
        // Each step is written to control 31. The latency port is read only after a render,
        // because the new value shows from the next run on.
        plugin.port(layout.control(31)) = step;
        plugin.render(silence, silence, {512});
        EXPECT_EQ(plugin.port(layout.latency()), frames) << step;
    }
}

TEST(LV2Render, LongBlocksAreProcessedInPieces) {
    const size_t frames = 8000;
    const Channels main = {testSignal(frames, 0, 0.9f), testSignal(frames, 1, 0.9f)};
    // The 64-frame instance gets 500-frame host blocks and has to split them internally. The
    // 512-frame instance gets the same 500 frames already cut as seven blocks of 64 plus one of 52
    // (448 + 52).
    LV2Instance small(Variant::Stereo, 64);
    LV2Instance large(Variant::Stereo, 512);
    const Channels pieces = small.render(main, {}, {500});
    const Channels whole = large.render(main, {}, {64, 64, 64, 64, 64, 64, 64, 52});
    EXPECT_TRUE(sameBits(pieces, whole));
}

// Nothing non-finite leaves the plug-in: NaN and infinite samples on the main and key inputs.
TEST(LV2Render, NonFiniteInputsGiveFiniteOutputs) {
    const size_t frames = 4096;
    Channels main = {testSignal(frames, 0), testSignal(frames, 1)};
    Channels key = {testSignal(frames, 2), testSignal(frames, 3)};
    // Every 97th frame gets a NaN on one main channel and an infinity on the other key channel;
    // for example, n = 97 puts the NaN in main[1] and the infinity in key[0].
    for (size_t n = 0; n < frames; n += 97) {
        main[n % 2][n] = std::numeric_limits<float>::quiet_NaN();
        key[(n + 1) % 2][n] = std::numeric_limits<float>::infinity();
    }
    LV2Instance plugin(Variant::Stereo, 256);
    plugin.control("key_in") = 1.0f;
    const Channels out = plugin.render(main, key, {256, 100});
    for (const auto& channel : out)
        for (const float x : channel)
            ASSERT_TRUE(std::isfinite(x));
    for (uint32_t i = 0; i < 3; ++i) {
        // The index starts past the first six ports, which are three per channel for the two
        // stereo channels, and then adds 31 + i.
        const float meter = plugin.port(6 + 31 + i);
        EXPECT_TRUE(std::isfinite(meter));
    }
}
