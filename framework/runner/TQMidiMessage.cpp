/*
 * Turns one MIDI channel message into the effect's TQMidiEvent record, and decides by the effect's
 * channel mode whether a channel is heard; both are plain functions with no shared state.
 */
#include "framework/runner/TQMidiMessage.h"

namespace {
// The 32-bit float nearest 1/127.
constexpr float kDataScale = 1.0f / 127.0f;
} // namespace

bool TQMidiAcceptsChannel(int32_t mode, int32_t effectChannel, int32_t channel) {
    if (mode == 1) return true;
    if (mode == 0) return channel == effectChannel;
    return false;
}

bool TQMidiEventFromMessage(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2,
                            uint32_t sampleOffset, TQMidiEvent& out) {
    // Starting from a default record means fields a message type does not set, such as note for a
    // control change, keep their defaults.
    out = TQMidiEvent{};
    out.sampleOffset = static_cast<int32_t>(sampleOffset);
    // Channel and data bytes are masked, so channel 17 reads as 1 and a data byte 0x80 as 0.
    out.channel = channel & 0x0F;
    const int32_t d1 = data1 & 0x7F;
    const int32_t d2 = data2 & 0x7F;
    switch (status & 0xF0) {
    case 0x80:
        out.type = kTQMidiNoteOff;
        out.note = d1;
        out.velocity = static_cast<float>(d2) * kDataScale;
        return true;
    case 0x90:
        out.type = d2 == 0 ? kTQMidiNoteOff : kTQMidiNoteOn;
        out.note = d1;
        out.velocity = static_cast<float>(d2) * kDataScale;
        return true;
    case 0xA0:
        out.type = kTQMidiPolyPressure;
        out.note = d1;
        out.pressure = static_cast<float>(d2) * kDataScale;
        return true;
    case 0xB0:
        out.type = kTQMidiControlChange;
        out.controller = d1;
        out.controllerValue = static_cast<float>(d2) * kDataScale;
        return true;
    case 0xD0:
        out.type = kTQMidiChannelPressure;
        out.pressure = static_cast<float>(d1) * kDataScale;
        return true;
    case 0xE0: {
        // Centre 8192; below it divides by 8192, above it by 8191, so both ends reach 1.
        const int32_t bend = d2 * 128 + d1;
        out.type = kTQMidiPitchBend;
        // Example: d1 0x7F and d2 0x7F give bend 16383 and 8191/8191 = +1; both 0 give -8192/8192
        // = -1; d1 0 and d2 0x40 give 8192 and 0.
        out.pitchBend = static_cast<float>(bend - 8192) / (bend <= 8191 ? 8192.0f : 8191.0f);
        return true;
    }
    default:
        return false;
    }
}
