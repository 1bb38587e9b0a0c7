/*
 * Passes each MIDI event from the host, with its frame offset, on to the runner unchanged, and
 * always reports success.
 */
#include "adapters/audiounit/AUAdapter.h"

OSStatus AUAdapter::HandleMIDIEvent(UInt8 inStatus, UInt8 inChannel, UInt8 inData1, UInt8 inData2,
                                    UInt32 inStartFrame) {
    runner_->handleMidi(inStatus, inChannel, inData1, inData2, inStartFrame);
    return noErr;
}
