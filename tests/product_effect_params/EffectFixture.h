/*
 * RecordingHost keeps each DSP notification and each host parameter-change call in vectors, and
 * EffectTest attaches a fresh VelmoranMCImpl to one such host before each test and detaches it
 * after. The helpers wrap the effect's state and display calls: save sizes a buffer with a null
 * query and then fills it, load hands a byte vector straight through, and allValues flattens every
 * bank value so that whole states compare with one equality.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/effect/TQHostInterface.h"
#include "hosts/StubHost.h"
#include "product/effect/VelmoranMCImpl.h"

// Records what the effect tells its host.
class RecordingHost : public StubHost {
public:
    struct Notification {
        int32_t code;
        int32_t index;
    };

    // Only the code and the index are kept; the three trailing arguments are dropped, so tests
    // cannot check them.
    void NotifyDsp(int32_t code, int32_t index, int32_t, int32_t, int32_t) override {
        notifications.push_back({code, index});
    }
    void ParameterChanged(int32_t index) override { parameterChanged.push_back(index); }

    void clear() {
        notifications.clear();
        parameterChanged.clear();
    }
    // Tests use this to check, for example, that one load announces each parameter exactly once.
    int32_t count(int32_t code) const {
        int32_t n = 0;
        for (const Notification& note : notifications)
            n += note.code == code ? 1 : 0;
        return n;
    }

    std::vector<Notification> notifications;
    std::vector<int32_t> parameterChanged;
};

// Comparing bits instead of floats makes checks exact: NaN then equals itself, and -0.0 differs
// from 0.0.
inline uint32_t floatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A product effect attached to a recording host, as the adapter sets it up.
class EffectTest : public ::testing::Test {
protected:
    void SetUp() override { effect->attachHost(&host); }
    void TearDown() override { effect->detachHost(); }

    std::vector<uint8_t> save() {
        // A null buffer of size 0 acts as a size query, and the second call must report writing
        // exactly that many bytes.
        std::vector<uint8_t> chunk(static_cast<size_t>(effect->saveState(nullptr, 0)));
        EXPECT_EQ(effect->saveState(chunk.data(), static_cast<int32_t>(chunk.size())),
                  static_cast<int32_t>(chunk.size()));
        return chunk;
    }
    int32_t load(const std::vector<uint8_t>& chunk) {
        return effect->loadState(chunk.data(), static_cast<int32_t>(chunk.size()));
    }
    // Every bank value of every parameter, bank-major.
    std::vector<float> allValues() {
        std::vector<float> values;
        for (int32_t bank = 0; bank < effect->getNumBanks(); ++bank)
            for (int32_t i = 0; i < effect->getNumParameters(); ++i)
                values.push_back(effect->getBankValue(bank, i));
        return values;
    }
    // With maxLength 63 the terminator still fits the 64-byte buffer, and the returned string
    // stops at the first NUL.
    std::string display(int32_t index, float value, int32_t maxLength = 63) {
        char text[64];
        EXPECT_TRUE(effect->getParameterDisplayForValue(index, text, maxLength, value));
        return text;
    }
    // Unlike display, this reads the current value and ignores the call's result.
    std::string shown(int32_t index) {
        char text[64];
        effect->getParameterDisplay(index, text, 63);
        return text;
    }

    RecordingHost host;
    std::unique_ptr<VelmoranMCImpl> effect = std::make_unique<VelmoranMCImpl>();
};
