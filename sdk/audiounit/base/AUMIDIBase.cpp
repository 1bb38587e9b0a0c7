/*
 * Unpacks raw MIDI messages for the overridable handlers, which by default accept and ignore them.
 * System exclusive data is refused until the owning unit is initialised.
 */
#include "sdk/audiounit/base/AUMIDIBase.h"

OSStatus AUMIDIBase::MIDIEvent(UInt32 inStatus, UInt32 inData1, UInt32 inData2, UInt32 inOffsetSampleFrame) {
    // For example, a status of 0x93 splits into status 0x90 and channel 3.
    const auto status = static_cast<UInt8>(inStatus & 0xF0);
    const auto channel = static_cast<UInt8>(inStatus & 0x0F);
    return HandleMIDIEvent(status, channel, static_cast<UInt8>(inData1), static_cast<UInt8>(inData2),
                           inOffsetSampleFrame);
}

OSStatus AUMIDIBase::SysEx(const UInt8* inData, UInt32 inLength) {
    if (!mAUBaseInstance.IsInitialized()) return kAudioUnitErr_Uninitialized;
    return HandleSysEx(inData, inLength);
}

OSStatus AUMIDIBase::HandleMIDIEvent(UInt8, UInt8, UInt8, UInt8, UInt32) {
    return noErr;
}

OSStatus AUMIDIBase::HandleSysEx(const UInt8*, UInt32) {
    return noErr;
}
