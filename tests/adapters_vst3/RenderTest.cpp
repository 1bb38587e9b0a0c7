/*
 * Checks the VST3 build of the effect against its Audio Unit build and against itself. In the
 * first test, each case gives both the same channel layout. Each also gets either one spread of
 * parameter settings or one factory preset. Both are fed the same test signals in the same uneven
 * block schedule, and their output must match bit for bit and not be near silence. The other tests
 * compare one long block with the same frames in two shorter ones, and probe which bus
 * arrangements the suspended processor takes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "VST3TestHost.h"
#include "audiounit/RenderHost.h"
#include "common/TestSignal.h"
#include "public.sdk/source/vst/utility/stringconvert.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Block lengths cycled by both hosts. One cycle is 1262 frames, so 48000 frames take 38 whole
// cycles (47956 frames), and then a 512 is cut down to the last 44.
const std::vector<int32_t> kBlocks = {512, 200, 37, 512, 1};

// Memcmp decides, not ==: -0.0 against 0.0 fails, while two identical NaNs pass. Differing channel
// counts or lengths fail before any bytes are read.
bool sameBits(const Channels& a, const Channels& b) {
    if (a.size() != b.size()) return false;
    for (size_t c = 0; c < a.size(); ++c)
        if (a[c].size() != b[c].size() ||
            std::memcmp(a[c].data(), b[c].data(), a[c].size() * sizeof(float)) != 0)
            return false;
    return true;
}

// Largest absolute sample over all channels; 0 when there are no channels.
float peakOf(const Channels& channels) {
    float peak = 0.0f;
    for (const auto& channel : channels)
        for (const float x : channel)
            peak = std::max(peak, std::fabs(x));
    return peak;
}

// A setting for the effect's parameters, as a step number for stepped ones and a normalised value
// for the rest, spread over their ranges; bypasses and the bank are left alone.
struct Setting {
    bool set;
    bool stepped;
    float value;
};

// Keeps one entry per parameter index so that index i lines up on both hosts; parameters named
// with Bypass, or exactly Bank, get an entry with set false. Stepped ones take step (i*7+3) mod
// (stepCount+1), e.g. i=2 with 4 steps gives 17 mod 5 = 2. The others take the fraction of
// 0.37*(i+1), e.g. i=2 gives 0.11.
std::vector<Setting> spreadSettings(VST3Instance& plugin, int32_t parameters) {
    std::vector<Setting> settings;
    for (int32_t i = 0; i < parameters; ++i) {
        ParameterInfo info{};
        plugin.controller()->getParameterInfo(i, info);
        const std::string name = StringConvert::convert(info.title);
        const bool keep = name.find("Bypass") != std::string::npos || name == "Bank";
        if (info.stepCount > 0)
            settings.push_back({!keep, true, static_cast<float>((i * 7 + 3) % (info.stepCount + 1))});
        else
            settings.push_back({!keep, false, std::fmod(0.37f * static_cast<float>(i + 1), 1.0f)});
    }
    return settings;
}

// Stops at the first read-only or program-change parameter, or counts all of them if there is
// none.
int32_t effectParameterCount(VST3Instance& plugin) {
    // The effect's parameters come first; the read-only ones and the program follow them.
    int32_t count = 0;
    for (; count < plugin.controller()->getParameterCount(); ++count) {
        ParameterInfo info{};
        plugin.controller()->getParameterInfo(count, info);
        if ((info.flags & (ParameterInfo::kIsReadOnly | ParameterInfo::kIsProgramChange)) != 0) break;
    }
    return count;
}

struct Case {
    const char* name;
    UInt32 mainChannels;
    UInt32 outputChannels;
    // A key input gets as many channels as the main one.
    bool key;
    int32_t preset; // -1: the spread settings
    // Plays the settings through a second instance restored from the first one's state.
    bool stateRoundTrip;
};

} // namespace

// The same programme and settings through the Audio Unit host path and through the VST3 plug-in in
// the SDK's hosting classes, block for block.
TEST(VST3Render, SameBitsAsTheAudioUnit) {
    // One second at the test host's default 48000 Hz.
    const size_t frames = 48000;
    const Case cases[] = {
        {"stereo", 2, 2, false, -1, false},         {"mono", 1, 1, false, -1, false},
        {"mono to stereo", 1, 2, false, -1, false}, {"stereo with key", 2, 2, true, -1, false},
        {"mono with key", 1, 1, true, -1, false},   {"a factory preset", 2, 2, false, 5, false},
        {"state round trip", 2, 2, true, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VST3Instance plugin(
            {static_cast<int32_t>(c.mainChannels), static_cast<int32_t>(c.outputChannels), c.key, 512});
        ASSERT_EQ(plugin.failure(), "");
        const int32_t parameters = effectParameterCount(plugin);
        ASSERT_GE(parameters, 31);
        const std::vector<Setting> settings = spreadSettings(plugin, parameters);
        Channels main, key;
        for (UInt32 k = 0; k < c.mainChannels; ++k) {
            main.push_back(testSignal(frames, static_cast<int>(k), 0.9f));
            key.push_back(testSignal(frames, static_cast<int>(k) + 2, 0.7f));
        }

        Layout layout;
        layout.mainChannels = c.mainChannels;
        layout.outputChannels = c.outputChannels;
        layout.keyChannels = c.key ? c.mainChannels : 0;
        layout.maxFrames = 512;
        RenderHost unit(layout);
        // Only the preset number is given to the Audio Unit. Otherwise each entry with set true
        // goes in under its index as parameter ID: stepped ones as plain step numbers, the others
        // as the same normalised value the VST3 side gets.
        if (c.preset >= 0) {
            const AUPreset preset{c.preset, nullptr};
            ASSERT_EQ(AudioUnitSetProperty(unit.unit(), kAudioUnitProperty_PresentPreset,
                                           kAudioUnitScope_Global, 0, &preset, sizeof preset),
                      noErr);
        } else {
            for (size_t i = 0; i < settings.size(); ++i) {
                if (!settings[i].set) continue;
                ASSERT_EQ(AudioUnitSetParameter(unit.unit(), static_cast<AudioUnitParameterID>(i),
                                                kAudioUnitScope_Global, 0, settings[i].value, 0),
                          noErr);
            }
        }
        unit.main.channels = main;
        if (c.key) unit.key.channels = key;
        // Filled with the same kBlocks cycle that VST3Instance::render uses, so both hosts see the
        // same block boundaries and the same clipped last block.
        Channels fromUnit(c.outputChannels, std::vector<float>(frames));
        size_t done = 0;
        for (size_t b = 0; done < frames; ++b) {
            const auto count = static_cast<UInt32>(
                std::min<size_t>(static_cast<size_t>(kBlocks[b % kBlocks.size()]), frames - done));
            ASSERT_EQ(unit.render(count), noErr);
            for (UInt32 k = 0; k < c.outputChannels; ++k)
                std::copy_n(unit.out(k), count, fromUnit[k].begin() + static_cast<long>(done));
            done += count;
        }

        if (c.preset >= 0) {
            // The program list's parameter, as a host switches programs.
            ParameterInfo info{};
            // The program-change parameter is taken to be the last one. The assertion checks its
            // flag before the preset number is turned into a normalised value.
            const int32_t program = plugin.controller()->getParameterCount() - 1;
            plugin.controller()->getParameterInfo(program, info);
            ASSERT_NE(info.flags & ParameterInfo::kIsProgramChange, 0);
            ASSERT_EQ(plugin.controller()->setParamNormalized(
                          info.id, plugin.controller()->plainParamToNormalized(info.id, c.preset)),
                      kResultOk);
        } else {
            // Queued changes go with the first process call of the next render, so they apply from
            // frame 0. Stepped settings are converted by the controller; the others are already
            // normalised.
            for (int32_t i = 0; i < parameters; ++i) {
                const ParamID id = plugin.id(i);
                const Setting& s = settings[static_cast<size_t>(i)];
                if (s.set)
                    plugin.queue(id, s.stepped ? plugin.controller()->plainParamToNormalized(id, s.value)
                                               : static_cast<double>(s.value));
            }
        }
        Channels fromPlugin;
        if (c.stateRoundTrip) {
            // The settings go in through one instance and its state; a second one plays them.
            plugin.render({std::vector<float>(64, 0.0f), std::vector<float>(64, 0.0f)}, {}, {64});
            const std::vector<uint8_t> saved = plugin.state();
            VST3Instance restored(
                {static_cast<int32_t>(c.mainChannels), static_cast<int32_t>(c.outputChannels), c.key, 512});
            ASSERT_EQ(restored.failure(), "");
            ASSERT_EQ(restored.setState(saved), kResultOk);
            // Nothing is queued on the restored instance, so only the state carries the settings
            // to it.
            fromPlugin = restored.render(main, key, kBlocks);
        } else {
            fromPlugin = plugin.render(main, key, kBlocks);
        }
        EXPECT_TRUE(sameBits(fromUnit, fromPlugin));
        EXPECT_GT(peakOf(fromPlugin), 0.01f) << "the comparison is worth something only with sound";
    }
}

// A host block longer than the plug-in's largest piece is processed in pieces: as if the host had
// handed the pieces itself.
TEST(VST3Render, LongBlocksAreProcessedInPieces) {
    // The first instance takes two 10000-frame calls. The second alternates 8192 and 1808, whose
    // pairs end on the same 10000-frame boundaries. Equal bits mean a long call gives the same
    // output as those two pieces.
    const size_t frames = 20000;
    const Channels main = {testSignal(frames, 0, 0.9f), testSignal(frames, 1, 0.9f)};
    VST3Instance large({2, 2, false, 10000});
    ASSERT_EQ(large.failure(), "");
    const Channels whole = large.render(main, {}, {10000});
    VST3Instance exact({2, 2, false, 8192});
    ASSERT_EQ(exact.failure(), "");
    const Channels pieces = exact.render(main, {}, {8192, 1808});
    EXPECT_TRUE(sameBits(whole, pieces));
}

// Bus layouts the effect cannot play are refused, and the ones it can are taken.
TEST(VST3Render, BusArrangements) {
    VST3Instance plugin;
    ASSERT_EQ(plugin.failure(), "");
    // Arrangements are changed with the component inactive and not processing; the constructor
    // left it active.
    plugin.suspend();
    struct Arrangement {
        SpeakerArrangement main, key, out;
        bool taken;
    };
    // The buses are two inputs (main, key) and one output. Equal mono or stereo main and key are
    // taken, as is mono widened to stereo; narrowing to mono, a key unlike the main, and 5.1 are
    // refused.
    const Arrangement table[] = {
        {SpeakerArr::kStereo, SpeakerArr::kStereo, SpeakerArr::kStereo, true},
        {SpeakerArr::kMono, SpeakerArr::kMono, SpeakerArr::kMono, true},
        {SpeakerArr::kMono, SpeakerArr::kMono, SpeakerArr::kStereo, true},
        {SpeakerArr::kStereo, SpeakerArr::kStereo, SpeakerArr::kMono, false},
        {SpeakerArr::kStereo, SpeakerArr::kMono, SpeakerArr::kStereo, false},
        {SpeakerArr::k51, SpeakerArr::k51, SpeakerArr::k51, false},
    };
    for (const Arrangement& a : table) {
        SpeakerArrangement inputs[2] = {a.main, a.key};
        SpeakerArrangement outputs[1] = {a.out};
        EXPECT_EQ(plugin.processor()->setBusArrangements(inputs, 2, outputs, 1) == kResultTrue, a.taken)
            << a.main << " " << a.key << " " << a.out;
    }
    // Checked on the suspended instance: no latency, and kNoTail for the tail.
    EXPECT_EQ(plugin.processor()->getLatencySamples(), 0u);
    EXPECT_EQ(plugin.processor()->getTailSamples(), kNoTail);
}
