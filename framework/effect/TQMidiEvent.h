#pragma once

#include <cstdint>

// One incoming MIDI message as the format adapter hands it to the effect (36 bytes, host byte order).
struct TQMidiEvent {
    int32_t sampleOffset;
    int32_t channel; // 0 to 15
    int32_t type;    // TQMidiEventType
    float pressure;  // types 2 and 3: data / 127
    int32_t note;    // types 0 to 2
    float velocity;  // types 0 and 1: data / 127
    float pitchBend; // type 4: -1 to +1
    int32_t controller;
    float controllerValue; // type 5: data / 127
};
static_assert(sizeof(TQMidiEvent) == 36, "the MIDI event record is nine 32-bit fields");

enum TQMidiEventType : int32_t {
    kTQMidiNoteOn = 0,
    kTQMidiNoteOff = 1,
    kTQMidiPolyPressure = 2,
    kTQMidiChannelPressure = 3,
    kTQMidiPitchBend = 4,
    kTQMidiControlChange = 5,
};
