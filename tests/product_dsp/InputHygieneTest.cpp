#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "effectrig/EffectRig.h"
#include "effectrig/Signals.h"
#include "product/dsp/DSPLayout.h"
#include "product/effect/VelmoranMCParameters.h"

// What leaves the plug-in for input it should never have been given.
using namespace VelmoranMC;
using namespace VelmoranMC::Testing;
using Channels = EffectRig::Channels;
namespace L = VelmoranMC::Layout;

namespace {

constexpr float kHygieneRate = 48000.0f;
constexpr int32_t kBlock = 512;
constexpr int kFrames = 8 * kBlock;
constexpr int kBurst = 3 * kBlock + 100; // inside the fourth host block
constexpr int kBurstLength = 7;

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

struct Setting {
    const char* name;
    const char* preset;     // null: the defaults
    bool hardwireBypassOut; // the bypass path
};

Channels renderWith(const Setting& setting, const Channels& main, const Channels& key) {
    EffectRig rig(2, kHygieneRate, kBlock);
    if (setting.preset != nullptr) {
        EXPECT_TRUE(rig.loadFactoryPreset(setting.preset)) << setting.preset;
    }
    if (setting.hardwireBypassOut) rig.setStep(kHardwireBypass, 0);
    rig.setValue(kKeyIn, 1.0f);
    rig.reset();
    return rig.render(main, key, {kBlock});
}

constexpr Setting kSettings[] = {
    {"defaults", nullptr, false},
    {"a heavy preset", "Drums Smashed", false},
    {"hardwire bypass", nullptr, true},
};

} // namespace

// A NaN or infinite sample in the main or the key input reads as 0: the output is that of the
// same input with those samples zeroed, bit for bit.
TEST(InputHygiene, NonFiniteSamplesReadAsZero) {
    const float inf = std::numeric_limits<float>::infinity();
    const Channels main = {noise(0.7, kFrames, 1), sine(220.0, 0.7, kHygieneRate, kFrames)};
    const Channels key = {noise(0.5, kFrames, 2), noise(0.5, kFrames, 3)};
    for (const Setting& setting : kSettings) {
        for (const float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf}) {
            for (const bool inKey : {false, true}) {
                SCOPED_TRACE(std::string(setting.name) + (inKey ? " key " : " main ") + std::to_string(bad));
                Channels dirtyMain = main, dirtyKey = key, zeroedMain = main, zeroedKey = key;
                Channels& dirty = inKey ? dirtyKey : dirtyMain;
                Channels& zeroed = inKey ? zeroedKey : zeroedMain;
                for (int n = kBurst; n < kBurst + kBurstLength; ++n) {
                    dirty[0][n] = bad;
                    dirty[1][n + 3] = bad;
                    zeroed[0][n] = 0.0f;
                    zeroed[1][n + 3] = 0.0f;
                }
                const Channels out = renderWith(setting, dirtyMain, dirtyKey);
                const Channels expected = renderWith(setting, zeroedMain, zeroedKey);
                for (int c = 0; c < 2; ++c) {
                    EXPECT_TRUE(allFinite(out[c])) << "channel " << c;
                    EXPECT_TRUE(sameBits(out[c], expected[c])) << "channel " << c;
                }
            }
        }
    }
}

// A finite but absurd burst: every output sample stays finite, and a block later the output is
// back at the level of the clean signal.
TEST(InputHygiene, HugeFiniteBurstsStayFiniteAndPass) {
    const Channels main = {noise(0.7, kFrames, 4), sine(220.0, 0.7, kHygieneRate, kFrames)};
    const Channels key = {noise(0.5, kFrames, 5), noise(0.5, kFrames, 6)};
    for (const Setting& setting : kSettings) {
        for (const bool inKey : {false, true}) {
            SCOPED_TRACE(std::string(setting.name) + (inKey ? " key" : " main"));
            Channels dirtyMain = main, dirtyKey = key;
            Channels& dirty = inKey ? dirtyKey : dirtyMain;
            for (int n = kBurst; n < kBurst + kBurstLength; ++n)
                dirty[0][n] = dirty[1][n] = n % 2 == 0 ? 1e30f : -1e30f;
            const Channels out = renderWith(setting, dirtyMain, dirtyKey);
            const Channels clean = renderWith(setting, main, key);
            for (int c = 0; c < 2; ++c) {
                EXPECT_TRUE(allFinite(out[c])) << "channel " << c;
                const int32_t nextBlock = (kBurst / kBlock + 2) * kBlock;
                EXPECT_LT(peak(out[c], nextBlock), 2.0 * peak(clean[c], nextBlock) + 0.1) << "channel " << c;
            }
        }
    }
}

// At both ends of the accepted sample rates every factory preset gives finite output on full-scale
// noise, no louder than twice what it gives at 48 kHz, and its states stay finite.
TEST(InputHygiene, EveryPresetAtTheLowestAndHighestRate) {
    const int32_t frames = 16 * kBlock;
    const Channels main = {noise(1.0, frames, 11), noise(1.0, frames, 12)};
    const Channels key = {noise(1.0, frames, 13), noise(1.0, frames, 14)};
    EffectRig names(2, kHygieneRate, kBlock);
    for (const std::string& preset : names.factoryPresetNames()) {
        double reference = 0.0;
        for (const float rate : {kHygieneRate, 8000.0f, 768000.0f}) {
            SCOPED_TRACE(preset + " at " + std::to_string(rate));
            EffectRig rig(2, rate, kBlock);
            ASSERT_TRUE(rig.loadFactoryPreset(preset));
            rig.reset();
            const Channels out = rig.render(main, key, {kBlock});
            const double loudest = std::max(peak(out[0]), peak(out[1]));
            EXPECT_TRUE(allFinite(out[0]) && allFinite(out[1]));
            if (rate == kHygieneRate)
                reference = loudest;
            else
                EXPECT_LT(loudest, 2.0 * reference);
            for (int i = 0; i < L::kOutClipFlag; ++i)
                ASSERT_TRUE(std::isfinite(rig.output(i))) << "state " << i;
        }
    }
}
