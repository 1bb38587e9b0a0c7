#pragma once

#include "sdk/audiounit/base/AUBase.h"

// MIDI input of a unit: splits each message into status, channel and data for HandleMIDIEvent.
class AUMIDIBase {
public:
    explicit AUMIDIBase(AUBase& inBase) : mAUBaseInstance(inBase) {}
    virtual ~AUMIDIBase() = default;
    AUMIDIBase(const AUMIDIBase&) = delete;
    AUMIDIBase& operator=(const AUMIDIBase&) = delete;

    OSStatus MIDIEvent(UInt32 inStatus, UInt32 inData1, UInt32 inData2, UInt32 inOffsetSampleFrame);
    // System exclusive: only while the unit is initialised (kAudioUnitErr_Uninitialized otherwise).
    OSStatus SysEx(const UInt8* inData, UInt32 inLength);

protected:
    // Status nibble (0x80 to 0xF0), channel 0 to 15, data bytes as sent. The base ignores events.
    virtual OSStatus HandleMIDIEvent(UInt8 inStatus, UInt8 inChannel, UInt8 inData1, UInt8 inData2,
                                     UInt32 inStartFrame);
    // Does nothing.
    virtual OSStatus HandleSysEx(const UInt8* inData, UInt32 inLength);

private:
    AUBase& mAUBaseInstance;
};
