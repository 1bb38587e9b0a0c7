#pragma once

#include <cstdint>

#include "lv2/atom/atom.h"

struct LV2URIDs;

// What run() takes from the atom input port: MIDI channel messages and the host's timeline.
// Everything is read within the sizes the atoms state; whatever does not fit, has an unknown type
// or is not a channel message the effect takes is skipped. Nothing here allocates.
namespace LV2Events {

struct MidiMessage {
    uint8_t status = 0; // high nibble
    uint8_t channel = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

// Only the fields a position carried are set.
struct TimePosition {
    bool hasSpeed = false;
    double speed = 0.0;
    bool hasTempo = false;
    double tempo = 0.0;
    bool hasBar = false;
    double bar = 0.0;
    bool hasBarBeat = false;
    double barBeat = 0.0;
    bool hasBeatsPerBar = false;
    double beatsPerBar = 0.0;
    bool hasBeatUnit = false;
    double beatUnit = 0.0;
};

class Sink {
public:
    virtual ~Sink() = default;
    virtual void midi(const MidiMessage& message, uint32_t frame) = 0;
    virtual void position(const TimePosition& position) = 0;
};

// One MIDI message (status byte first); false for running status, system messages, short
// messages and data bytes with the top bit set.
bool parseMidi(const uint8_t* bytes, uint32_t size, MidiMessage& out);

// A time:Position object body of `size` bytes (the object atom's size).
bool parsePosition(const LV2_Atom_Object_Body* body, uint32_t size, const LV2URIDs& urids, TimePosition& out);

// Every event of a sequence atom in order; frame times are clamped to [0, frames).
void read(const LV2_Atom_Sequence* sequence, const LV2URIDs& urids, uint32_t frames, Sink& sink);

} // namespace LV2Events
