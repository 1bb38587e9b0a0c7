/*
 * Declares the selectors and calls that deliver channel MIDI events and system-exclusive messages
 * to a unit, with matching procedure types that take the unit's own object as their first
 * argument.
 */
#pragma once

// MIDI input of audio units that take it (music devices and music effects).

#include "sdk/audiounit/AUComponent.h"

CF_EXTERN_C_BEGIN

typedef AudioComponentInstance MusicDeviceComponent;

// kMusicDeviceRange is the base of this selector range, and the two call selectors follow it.
enum {
    kMusicDeviceRange = 0x0100,
    kMusicDeviceMIDIEventSelect = 0x0101,
    kMusicDeviceSysExSelect = 0x0102,
};

typedef OSStatus (*MusicDeviceMIDIEventProc)(void* self, UInt32 inStatus, UInt32 inData1, UInt32 inData2,
                                             UInt32 inOffsetSampleFrame);
typedef OSStatus (*MusicDeviceSysExProc)(void* self, const UInt8* inData, UInt32 inLength);

OSStatus MusicDeviceMIDIEvent(MusicDeviceComponent inUnit, UInt32 inStatus, UInt32 inData1, UInt32 inData2,
                              UInt32 inOffsetSampleFrame);
OSStatus MusicDeviceSysEx(MusicDeviceComponent inUnit, const UInt8* inData, UInt32 inLength);

CF_EXTERN_C_END
