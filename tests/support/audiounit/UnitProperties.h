#pragma once

#include "sdk/audiounit/AudioUnit.h"

// A property of a fixed-size type, read or written through the system calls.
template <typename T>
OSStatus getProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                     T& out) {
    UInt32 size = sizeof(T);
    return AudioUnitGetProperty(unit, id, scope, element, &out, &size);
}

template <typename T>
OSStatus setProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                     const T& value) {
    return AudioUnitSetProperty(unit, id, scope, element, &value, sizeof(T));
}

// Non-interleaved 32-bit float, the format of every bus in these tests.
inline AudioStreamBasicDescription floatFormat(UInt32 channels, Float64 sampleRate = 44100.0) {
    AudioStreamBasicDescription format{};
    format.mSampleRate = sampleRate;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
    format.mBytesPerPacket = 4;
    format.mFramesPerPacket = 1;
    format.mBytesPerFrame = 4;
    format.mChannelsPerFrame = channels;
    format.mBitsPerChannel = 32;
    return format;
}
