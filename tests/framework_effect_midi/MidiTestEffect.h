/*
 * Test doubles for the MIDI tests. The effect has four parameters with fixed four-character
 * identifiers, a settable product name, MIDI channel and channel mode, and a log of received MIDI
 * events. It logs each event before passing it to the base handler, and it gives tests direct
 * writes into the controller map and reads of the all-notes-off request. The recording host keeps
 * parameter automation and edit and touch calls as comparable records.
 */
#pragma once

#include <string>
#include <vector>

#include "framework/effect/TQEffectBase.h"
#include "framework/effect/TQHostInterface.h"
#include "framework/effect/TQText.h"
#include "hosts/StubHost.h"

// Four parameters with identifiers "kMix", "Gain", "Mode", "Tone"; records every MIDI event it gets.
class MidiTestEffect : public TQEffectBase {
public:
    MidiTestEffect() : TQEffectBase(4, 1) {}
    int32_t getParameterID(int32_t index) override {
        static const int32_t ids[] = {TQFourCC("kMix"), TQFourCC("Gain"), TQFourCC("Mode"), TQFourCC("Tone")};
        // Indices outside 0 to 3 fall back to the base class identifier.
        return index >= 0 && index < 4 ? ids[index] : TQEffectBase::getParameterID(index);
    }
    const char* getProductName() override { return productName.c_str(); }
    int32_t getMidiChannel() override { return channel; }
    int32_t getMidiChannelMode() override { return channelMode; }
    void handleMidiEvent(const TQMidiEvent& event) override {
        events.push_back(event);
        TQEffectBase::handleMidiEvent(event);
    }
    // Maps controller c straight onto the map entry (for entries outside the parameters).
    void setMapEntry(int32_t controller, int32_t index) { controllerMap()[controller] = index; }
    // Reads the base's all-notes-off flag atomically; any nonzero value counts as requested.
    bool isNotesOffRequested() { return allNotesOffRequest().load() != 0; }

    std::string productName = "Mapping Test";
    int32_t channel = 0;
    int32_t channelMode = 1;
    std::vector<TQMidiEvent> events;
};

struct MidiHostCall {
    std::string what;
    int32_t index;
    float value;
    // Defaulted equality lets tests compare whole call vectors. The operator<< below prints each
    // call as what(index,value) in failure messages.
    bool operator==(const MidiHostCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const MidiHostCall& call) {
    return os << call.what << "(" << call.index << "," << call.value << ")";
}

// Records what the effect asks of its host; notifications only as a count.
class MidiRecordingHost : public StubHost {
public:
    std::vector<MidiHostCall> calls;
    int32_t notifications = 0;

    int32_t GetPlugInFormat() override { return 1; }
    bool GetHostName(char* buffer, int32_t length) override {
        // Succeeds unless TQAbbreviate returns a negative result for the buffer length.
        return TQAbbreviate(buffer, "Host", 0, length) >= 0;
    }
    // All five arguments are ignored; only the number of notifications is kept.
    void NotifyDsp(int32_t, int32_t, int32_t, int32_t, int32_t) override { ++notifications; }
    void AutomateParameter(int32_t index, float value) override {
        calls.push_back({"automate", index, value});
    }
    // Edit and touch calls carry no value, so 0 is recorded in its place.
    void BeginEdit(int32_t index) override { calls.push_back({"beginEdit", index, 0}); }
    void EndEdit(int32_t index) override { calls.push_back({"endEdit", index, 0}); }
    void BeginTouch(int32_t index) override { calls.push_back({"beginTouch", index, 0}); }
    void EndTouch(int32_t index) override { calls.push_back({"endTouch", index, 0}); }
};
