#pragma once

#include <cstdint>

#include "framework/effect/TQMidiEvent.h"

// Whether the effect listens to a channel: mode 1 all channels, mode 0 only its own channel,
// any other mode none.
bool TQMidiAcceptsChannel(int32_t mode, int32_t effectChannel, int32_t channel);

// The effect's record for one channel message (status nibble 0x80 to 0xF0, channel, data bytes).
// Data bytes are taken to 7 bits and scaled by 1/127; a note on with velocity 0 becomes a note off;
// pitch bend runs from -1 to +1. False for messages the effect does not take (program change,
// system messages).
bool TQMidiEventFromMessage(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2,
                            uint32_t sampleOffset, TQMidiEvent& out);
