/*
 * Test doubles for the effect tests. TestEffect fixes or exposes every hook the base asks for,
 * with its display text and feature flags as public fields tests can set. RecordingHost logs each
 * host callback as a HostCall, so tests can compare exact call sequences.
 */
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "framework/effect/TQEffectBase.h"
#include "framework/effect/TQHostInterface.h"
#include "framework/effect/TQText.h"
#include "hosts/StubHost.h"

// Four parameters: 0 continuous with unit "Hz", 1 three steps, 2 global, 3 continuous.
class TestEffect : public TQEffectBase {
public:
    TestEffect() : TQEffectBase(4, 2) {}
    int32_t getParameterSteps(int32_t index) override { return index == 1 ? 3 : 1; }
    uint32_t getParameterFlags(int32_t index) override {
        return index == 2 ? uint32_t{kTQParameterGlobal} : 0u;
    }
    float getParameterDefault(int32_t index) override { return index == 3 ? 0.25f : 0.0f; }
    // Identifiers for the four parameters; any other index falls back to the base's identifier.
    int32_t getParameterID(int32_t index) override {
        static const int32_t ids[] = {TQFourCC("Freq"), TQFourCC("Mode"), TQFourCC("Glob"), TQFourCC("Lvl ")};
        return index >= 0 && index < 4 ? ids[index] : TQEffectBase::getParameterID(index);
    }
    // Only parameter 0 supplies its own text, taken from display, so tests can try any length.
    // Returning false for the others leaves them to the base.
    bool getParameterDisplayForValue(int32_t index, char* buffer, int32_t maxLength, float) override {
        if (index != 0) return false;
        TQAbbreviate(buffer, display.c_str(), 0, maxLength);
        return true;
    }
    void getParameterUnit(int32_t index, char* buffer, int32_t maxLength) override {
        TQAbbreviate(buffer, index == 0 ? "Hz" : "", 0, maxLength);
    }
    uint32_t getFeatureFlags() override { return features; }
    bool isChannelConfigSupported(int32_t in, int32_t out) override { return in <= 2 && out <= 2; }
    // A tiny state chunk (current bank values) so that undo can be exercised.
    int32_t saveState(uint8_t* buffer, int32_t size) override {
        // Four floats, 16 bytes. A null buffer asks for the size, and a buffer that is too short
        // gets 0.
        const int32_t needed = 4 * static_cast<int32_t>(sizeof(float));
        if (buffer == nullptr) return needed;
        if (size < needed) return 0;
        for (int32_t i = 0; i < 4; ++i) {
            const float v = getParameter(i);
            std::memcpy(buffer + 4 * i, &v, sizeof v);
        }
        return needed;
    }
    int32_t loadState(const uint8_t* data, int32_t size) override {
        if (data == nullptr || size < 16) return 0;
        // Takes a snapshot before overwriting, so a state load can itself be undone.
        recordUndoSnapshot();
        for (int32_t i = 0; i < 4; ++i) {
            float v;
            std::memcpy(&v, data + 4 * i, sizeof v);
            // Global parameters are stored in bank 0 and all others in the current bank.
            storeBankValue((getParameterFlags(i) & kTQParameterGlobal) ? 0 : getCurrentBank(), i, v);
        }
        return 16;
    }

    std::string display = "12.5";
    uint32_t features = 0;
};

// One logged host call: its kind, a numeric code and a parameter index, with 0 in fields the call
// does not carry.
struct HostCall {
    std::string what;
    int32_t code;
    int32_t index;
    bool operator==(const HostCall&) const = default;
};

// Lets gtest print a HostCall in failure messages.
inline std::ostream& operator<<(std::ostream& os, const HostCall& call) {
    return os << call.what << "(" << call.code << "," << call.index << ")";
}

// Records what the effect asks of its host.
class RecordingHost : public StubHost {
public:
    std::vector<HostCall> calls;

    std::vector<HostCall> notifications() const {
        std::vector<HostCall> out;
        for (const HostCall& call : calls)
            if (call.what == "notify") out.push_back(call);
        return out;
    }
    int32_t count(const std::string& what) const {
        int32_t n = 0;
        for (const HostCall& call : calls)
            n += call.what == what;
        return n;
    }

    // Copies "Test" cut to length characters, and reports success whenever TQAbbreviate returns a
    // non-negative length.
    bool GetHostName(char* buffer, int32_t length) override {
        return TQAbbreviate(buffer, "Test", 0, length) >= 0;
    }
    // Only the code and index are kept; the three trailing arguments are dropped.
    void NotifyDsp(int32_t code, int32_t index, int32_t, int32_t, int32_t) override {
        calls.push_back({"notify", code, index});
    }
    void AutomateParameter(int32_t index, float) override { calls.push_back({"automate", 0, index}); }
    void BeginEdit(int32_t index) override { calls.push_back({"beginEdit", 0, index}); }
    void EndEdit(int32_t index) override { calls.push_back({"endEdit", 0, index}); }
    void BeginTouch(int32_t index) override { calls.push_back({"beginTouch", 0, index}); }
    void EndTouch(int32_t index) override { calls.push_back({"endTouch", 0, index}); }
    void ParameterChanged(int32_t index) override { calls.push_back({"changed", 0, index}); }
    // stateChanged keeps both of its arguments in the code and index slots.
    void StateChanged(int32_t a, int32_t b) override { calls.push_back({"stateChanged", a, b}); }
};
