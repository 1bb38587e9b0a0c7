// MIDI event bytes through the adapter, as a host delivers them before a block: any status, data
// and offset, and any system-exclusive message, between render calls.
#include <cstddef>
#include <cstdint>

#include "FuzzAdapterUnit.h"
#include "sdk/audiounit/MusicDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    static FuzzAdapterUnit unit;
    size_t at = 0;
    while (at < size) {
        const uint8_t kind = data[at++];
        if (kind == 0xF0) {
            // A system-exclusive message: a length byte, then that many bytes (fewer at the end).
            const size_t length = at < size ? data[at++] : 0;
            const size_t available = size - at < length ? size - at : length;
            MusicDeviceSysEx(unit.unit(), data + at, static_cast<UInt32>(available));
            at += available;
        } else if (kind == 0xF8) {
            unit.render(at < size ? data[at++] : 0);
        } else {
            const UInt32 data1 = at < size ? data[at++] : 0;
            const UInt32 data2 = at < size ? data[at++] : 0;
            const UInt32 offset = at < size ? data[at++] : 0;
            MusicDeviceMIDIEvent(unit.unit(), kind, data1, data2, offset);
        }
    }
    unit.render(32);
    return 0;
}
