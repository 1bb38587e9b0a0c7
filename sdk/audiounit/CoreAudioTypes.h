/*
 * Declares the status and four-character-code types, the linear PCM format flags, and the stream
 * format, buffer, buffer list and time stamp records. The records are plain C structs that C and
 * C++ code share. The size assertions at the end fix those layouts for a target with 8-byte
 * pointers.
 */
#pragma once

// Audio data records of the platform's audio API: stream formats, buffers and time stamps.
// Layouts and values are the platform's, so that code written for it builds unchanged.

#include "sdk/corefoundation/CFBase.h"

CF_EXTERN_C_BEGIN

typedef SInt32 OSStatus;
typedef UInt32 OSType;
typedef SInt32 ComponentResult;

// Zero means success and every other status is an error.
enum {
    noErr = 0,
    kAudio_UnimplementedError = -4,
    kAudio_FileNotFoundError = -43,
    kAudio_ParamError = -50,
    kAudio_MemFullError = -108,
};

typedef UInt32 AudioFormatID;
typedef UInt32 AudioFormatFlags;

enum {
    kAudioFormatLinearPCM = 0x6C70636D, // 'lpcm'
};

enum {
    kAudioFormatFlagIsFloat = (1U << 0),
    kAudioFormatFlagIsBigEndian = (1U << 1),
    kAudioFormatFlagIsSignedInteger = (1U << 2),
    kAudioFormatFlagIsPacked = (1U << 3),
    kAudioFormatFlagIsAlignedHigh = (1U << 4),
    kAudioFormatFlagIsNonInterleaved = (1U << 5),
    kAudioFormatFlagIsNonMixable = (1U << 6),
    kAudioFormatFlagsAreAllClear = 0x80000000U,
    kLinearPCMFormatFlagIsFloat = kAudioFormatFlagIsFloat,
    kLinearPCMFormatFlagIsNonInterleaved = kAudioFormatFlagIsNonInterleaved,
    kAudioFormatFlagsNativeEndian = 0,
    // With native endianness defined as 0, this is IsFloat | IsPacked, which is the value 9.
    kAudioFormatFlagsNativeFloatPacked =
        kAudioFormatFlagIsFloat | kAudioFormatFlagsNativeEndian | kAudioFormatFlagIsPacked,
};

typedef struct AudioStreamBasicDescription {
    Float64 mSampleRate;
    AudioFormatID mFormatID;
    AudioFormatFlags mFormatFlags;
    UInt32 mBytesPerPacket;
    UInt32 mFramesPerPacket;
    UInt32 mBytesPerFrame;
    UInt32 mChannelsPerFrame;
    UInt32 mBitsPerChannel;
    UInt32 mReserved;
} AudioStreamBasicDescription;

typedef struct AudioBuffer {
    UInt32 mNumberChannels;
    UInt32 mDataByteSize;
    void* mData;
} AudioBuffer;

// Variable length: mNumberBuffers entries follow in mBuffers.
typedef struct AudioBufferList {
    UInt32 mNumberBuffers;
    // Only one entry is declared, so a list of n buffers needs sizeof(AudioBufferList) plus n - 1
    // more AudioBuffer records, that is 24 + (n - 1) * 16 bytes.
    AudioBuffer mBuffers[1];
} AudioBufferList;

typedef struct SMPTETime {
    SInt16 mSubframes;
    SInt16 mSubframeDivisor;
    UInt32 mCounter;
    UInt32 mType;
    UInt32 mFlags;
    SInt16 mHours;
    SInt16 mMinutes;
    SInt16 mSeconds;
    SInt16 mFrames;
} SMPTETime;

typedef UInt32 AudioTimeStampFlags;
enum {
    kAudioTimeStampNothingValid = 0,
    kAudioTimeStampSampleTimeValid = (1U << 0),
    kAudioTimeStampHostTimeValid = (1U << 1),
    kAudioTimeStampRateScalarValid = (1U << 2),
    kAudioTimeStampWordClockTimeValid = (1U << 3),
    kAudioTimeStampSMPTETimeValid = (1U << 4),
    // Marks both the sample time and the host time as valid, which is the value 3.
    kAudioTimeStampSampleHostTimeValid = kAudioTimeStampSampleTimeValid | kAudioTimeStampHostTimeValid,
};

typedef struct AudioTimeStamp {
    Float64 mSampleTime;
    UInt64 mHostTime;
    Float64 mRateScalar;
    UInt64 mWordClockTime;
    SMPTETime mSMPTETime;
    // Tells which of the time fields above hold values, so a reader checks these bits before using
    // a field.
    AudioTimeStampFlags mFlags;
    UInt32 mReserved;
} AudioTimeStamp;

CF_EXTERN_C_END

static_assert(sizeof(AudioStreamBasicDescription) == 40, "stream format record layout");
// AudioBuffer is two UInt32 and a pointer, so 16 bytes with 8-byte pointers. The list adds its
// count and 4 bytes of padding before the pointer-aligned array, which makes 24.
static_assert(sizeof(AudioBuffer) == 16, "buffer record layout");
static_assert(sizeof(AudioBufferList) == 24, "buffer list record layout");
// The time stamp holds four 8-byte fields, a 24-byte SMPTE record and two UInt32, so 32 + 24 + 8 =
// 64.
static_assert(sizeof(AudioTimeStamp) == 64, "time stamp record layout");
