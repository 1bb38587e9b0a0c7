/*
 * Decodes the atom sequence an LV2 host passes to run(). read() walks the sequence's events within
 * the size the atom states, sends MIDI events to parseMidi and object events to parsePosition, and
 * passes each result that parses to the Sink with its clamped frame. parsePosition walks the
 * object's properties and uses numberValue to read a numeric atom of any width. A malformed event
 * either ends the walk or is skipped without reaching the Sink.
 */
#include "adapters/lv2/LV2Events.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "adapters/lv2/LV2URIDs.h"

namespace LV2Events {

namespace {

// Atoms are padded to 8 bytes; in 64 bits so that no stated size can wrap.
uint64_t padded(uint64_t size) {
    // Rounds up to the next multiple of 8: 13 gives 16, 16 stays 16 and 0 stays 0.
    return (size + 7u) & ~uint64_t{7};
}

// A number atom's value; false for other types or a body too small for its type.
bool numberValue(const LV2_Atom* atom, const LV2URIDs& urids, double& out) {
    // The value follows the atom header directly; memcpy reads it without relying on the body's
    // alignment.
    const void* body = atom + 1;
    if (atom->type == urids.atomFloat && atom->size >= sizeof(float)) {
        float value;
        std::memcpy(&value, body, sizeof value);
        out = value;
    } else if (atom->type == urids.atomDouble && atom->size >= sizeof(double)) {
        std::memcpy(&out, body, sizeof out);
    } else if (atom->type == urids.atomInt && atom->size >= sizeof(int32_t)) {
        int32_t value;
        std::memcpy(&value, body, sizeof value);
        out = value;
    } else if (atom->type == urids.atomLong && atom->size >= sizeof(int64_t)) {
        int64_t value;
        std::memcpy(&value, body, sizeof value);
        // A long beyond 2^53 loses precision here but stays finite.
        out = static_cast<double>(value);
    } else {
        return false;
    }
    // Rejects NaN and infinities, which only float and double atoms can produce, so no caller ever
    // stores a non-finite number.
    return std::isfinite(out);
}

} // namespace

bool parseMidi(const uint8_t* bytes, uint32_t size, MidiMessage& out) {
    if (bytes == nullptr || size < 1) return false;
    const uint8_t status = bytes[0];
    // Status bytes 0x80 to 0xEF are channel messages; a data byte first (running status) or a
    // system message (0xF0 and above) is refused.
    if (status < 0x80 || status >= 0xF0) return false;
    const uint8_t kind = status & 0xF0;
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte and every other
    // channel message two; e.g. 0x91 0x3C 0x64 is a note on, channel 1, length 3.
    const uint32_t length = kind == 0xC0 || kind == 0xD0 ? 2 : 3;
    if (size < length) return false;
    for (uint32_t i = 1; i < length; ++i)
        if (bytes[i] >= 0x80) return false;
    out.status = kind;
    out.channel = status & 0x0F;
    out.data1 = bytes[1];
    // A two-byte message reports data2 as 0.
    out.data2 = length == 3 ? bytes[2] : 0;
    return true;
}

bool parsePosition(const LV2_Atom_Object_Body* body, uint32_t size, const LV2URIDs& urids,
                   TimePosition& out) {
    // The size must hold at least the object body header and the object must be a time:Position;
    // otherwise out is left untouched.
    if (body == nullptr || size < sizeof(LV2_Atom_Object_Body) || body->otype != urids.timePosition)
        return false;
    // Reset so that fields from an earlier position never survive; only keys found below set their
    // has flag.
    out = TimePosition{};
    const auto* base = reinterpret_cast<const uint8_t*>(body);
    uint64_t offset = sizeof(LV2_Atom_Object_Body);
    while (offset + sizeof(LV2_Atom_Property_Body) <= size) {
        LV2_Atom_Property_Body property;
        std::memcpy(&property, base + offset, sizeof property);
        // Summed in 64 bits so a huge stated value size cannot wrap around and pass the check
        // below.
        const uint64_t valueEnd = offset + sizeof(LV2_Atom_Property_Body) + property.value.size;
        // A property whose value runs past the body ends the walk; properties before it are kept
        // and the result is still true.
        if (valueEnd > size) break;
        const auto* atom =
            reinterpret_cast<const LV2_Atom*>(base + offset + offsetof(LV2_Atom_Property_Body, value));
        double number = 0.0;
        // Non-numeric values and unknown keys are ignored but still stepped over.
        if (numberValue(atom, urids, number)) {
            if (property.key == urids.timeSpeed) {
                out.hasSpeed = true;
                out.speed = number;
            } else if (property.key == urids.timeBeatsPerMinute) {
                out.hasTempo = true;
                out.tempo = number;
            } else if (property.key == urids.timeBar) {
                out.hasBar = true;
                out.bar = number;
            } else if (property.key == urids.timeBarBeat) {
                out.hasBarBeat = true;
                out.barBeat = number;
            } else if (property.key == urids.timeBeatsPerBar) {
                out.hasBeatsPerBar = true;
                out.beatsPerBar = number;
            } else if (property.key == urids.timeBeatUnit) {
                out.hasBeatUnit = true;
                out.beatUnit = number;
            }
        }
        // Each property starts on the 8-byte boundary after the previous one.
        offset += padded(sizeof(LV2_Atom_Property_Body) + property.value.size);
    }
    return true;
}

void read(const LV2_Atom_Sequence* sequence, const LV2URIDs& urids, uint32_t frames, Sink& sink) {
    // The atom must be of sequence type and large enough for its body header (unit and pad).
    if (sequence == nullptr || sequence->atom.type != urids.atomSequence ||
        sequence->atom.size < sizeof(LV2_Atom_Sequence_Body))
        return;
    // Beat-timed sequences carry no frame offsets: their events count as at frame 0.
    const bool frameTimed = sequence->body.unit == 0 || sequence->body.unit == urids.atomFrameTime;
    const auto* body = reinterpret_cast<const uint8_t*>(&sequence->body);
    // atom.size counts the body, from which every offset is measured, so it marks the end of the
    // walk.
    const uint64_t end = sequence->atom.size;
    uint64_t offset = sizeof(LV2_Atom_Sequence_Body);
    while (offset + sizeof(LV2_Atom_Event) <= end) {
        const auto* event = reinterpret_cast<const LV2_Atom_Event*>(body + offset);
        const uint64_t payload = event->body.size;
        // A truncated event stops the walk; events already delivered stay delivered.
        if (offset + sizeof(LV2_Atom_Event) + payload > end) return;
        uint32_t frame = 0;
        // Clamped into the run: with frames 256, an event at 300 goes to 255; negative times, and
        // any time when frames is 0, give 0.
        if (frameTimed && event->time.frames > 0)
            frame = event->time.frames < frames ? static_cast<uint32_t>(event->time.frames)
                                                : (frames > 0 ? frames - 1 : 0);
        const auto* data = reinterpret_cast<const uint8_t*>(&event->body + 1);
        if (event->body.type == urids.midiEvent) {
            MidiMessage message;
            if (parseMidi(data, event->body.size, message)) sink.midi(message, frame);
        } else if (event->body.type == urids.atomObject || event->body.type == urids.atomBlank) {
            TimePosition position;
            // An object atom's payload is its object body, so the payload size is the body size;
            // objects of other types are refused inside parsePosition.
            if (parsePosition(reinterpret_cast<const LV2_Atom_Object_Body*>(data), event->body.size, urids,
                              position))
                sink.position(position);
        }
        // Events are 8-byte aligned, like properties.
        offset += padded(sizeof(LV2_Atom_Event) + payload);
    }
}

} // namespace LV2Events
