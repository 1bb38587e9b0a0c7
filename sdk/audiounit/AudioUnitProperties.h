/*
 * Declares the C interface for audio unit property identifiers, parameter unit and flag codes, and
 * the plain records passed through property calls. The records are fixed-layout C structs. The
 * static_asserts at the end pin their sizes, as computed with 8-byte pointers, so any field change
 * must keep those sizes. Nothing here has behaviour, and the identifier values are explicit and
 * must stay as given.
 */
#pragma once

// Property identifiers of audio units and the records they carry.

#include "sdk/audiounit/AUComponent.h"
#include "sdk/corefoundation/CFArray.h"
#include "sdk/corefoundation/CFURL.h"

// Gives the declarations C linkage when compiled as C++.
CF_EXTERN_C_BEGIN

enum {
    // The values are explicit and not contiguous (7, 9, 10, 15 and others are absent), so code
    // must not walk the range or index dense tables by them.
    kAudioUnitProperty_ClassInfo = 0,
    kAudioUnitProperty_MakeConnection = 1,
    kAudioUnitProperty_SampleRate = 2,
    kAudioUnitProperty_ParameterList = 3,
    kAudioUnitProperty_ParameterInfo = 4,
    kAudioUnitProperty_FastDispatch = 5,
    kAudioUnitProperty_CPULoad = 6,
    kAudioUnitProperty_StreamFormat = 8,
    kAudioUnitProperty_ElementCount = 11,
    kAudioUnitProperty_Latency = 12,
    kAudioUnitProperty_SupportedNumChannels = 13,
    kAudioUnitProperty_MaximumFramesPerSlice = 14,
    kAudioUnitProperty_ParameterValueStrings = 16,
    kAudioUnitProperty_AudioChannelLayout = 19,
    kAudioUnitProperty_TailTime = 20,
    kAudioUnitProperty_BypassEffect = 21,
    kAudioUnitProperty_LastRenderError = 22,
    kAudioUnitProperty_SetRenderCallback = 23,
    kAudioUnitProperty_FactoryPresets = 24,
    kAudioUnitProperty_ContextName = 25,
    kAudioUnitProperty_RenderQuality = 26,
    kAudioUnitProperty_HostCallbacks = 27,
    kAudioUnitProperty_CurrentPreset = 28,
    kAudioUnitProperty_InPlaceProcessing = 29,
    kAudioUnitProperty_ElementName = 30,
    kAudioUnitProperty_CocoaUI = 31,
    kAudioUnitProperty_SupportedChannelLayoutTags = 32,
    kAudioUnitProperty_ParameterStringFromValue = 33,
    // An alias with the same value 33, so a switch over property ids can list only one of the two
    // names.
    kAudioUnitProperty_ParameterValueName = kAudioUnitProperty_ParameterStringFromValue,
    kAudioUnitProperty_ParameterIDName = 34,
    kAudioUnitProperty_ParameterClumpName = 35,
    kAudioUnitProperty_PresentPreset = 36,
    kAudioUnitProperty_OfflineRender = 37,
    kAudioUnitProperty_ParameterValueFromString = 38,
    kAudioUnitProperty_IconLocation = 39,
    kAudioUnitProperty_PresentationLatency = 40,
    kAudioUnitProperty_DependentParameters = 45,
    kAudioUnitProperty_AUHostIdentifier = 46,
    kAudioUnitProperty_MIDIOutputCallbackInfo = 47,
    kAudioUnitProperty_MIDIOutputCallback = 48,
    kAudioUnitProperty_InputSamplesInOutput = 49,
    kAudioUnitProperty_ClassInfoFromDocument = 50,
    kAudioUnitProperty_ShouldAllocateBuffer = 51,
    kAudioUnitProperty_NickName = 54,
};

typedef struct AudioUnitConnection {
    AudioUnit sourceAudioUnit;
    UInt32 sourceOutputNumber;
    UInt32 destInputNumber;
} AudioUnitConnection;

// A function pointer together with the refcon value given with it.
typedef struct AURenderCallbackStruct {
    AURenderCallback inputProc;
    void* inputProcRefCon;
} AURenderCallbackStruct;

// -1 on either side: any count; -1 and -1: any count, equal on both sides.
typedef struct AUChannelInfo {
    // Signed so that -1 can be stored. With 16 bits, explicit counts are limited to 32767.
    SInt16 inChannels;
    SInt16 outChannels;
} AUChannelInfo;

// 16 bytes with 8-byte pointers: a 4-byte number, 4 bytes of padding, then the name reference.
typedef struct AUPreset {
    SInt32 presetNumber;
    CFStringRef presetName;
} AUPreset;

typedef struct AudioUnitCocoaViewInfo {
    CFURLRef mCocoaAUViewBundleLocation;
    // Declared with one element, which gives the record its asserted 16 bytes: an 8-byte URL
    // reference plus one 8-byte string reference.
    CFStringRef mCocoaAUViewClass[1];
} AudioUnitCocoaViewInfo;

// 16 bytes: an 8-byte name reference, a 4-byte version and 4 bytes of trailing padding.
typedef struct AUHostVersionIdentifier {
    CFStringRef hostName;
    UInt32 hostVersion;
} AUHostVersionIdentifier;

// Host callbacks: any may be NULL; each answers noErr when it could answer. Outputs may be NULL.
typedef OSStatus (*HostCallback_GetBeatAndTempo)(void* inHostUserData, Float64* outCurrentBeat,
                                                 Float64* outCurrentTempo);
typedef OSStatus (*HostCallback_GetMusicalTimeLocation)(void* inHostUserData,
                                                        UInt32* outDeltaSampleOffsetToNextBeat,
                                                        Float32* outTimeSig_Numerator,
                                                        UInt32* outTimeSig_Denominator,
                                                        Float64* outCurrentMeasureDownBeat);
typedef OSStatus (*HostCallback_GetTransportState)(void* inHostUserData, Boolean* outIsPlaying,
                                                   Boolean* outTransportStateChanged,
                                                   Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                                                   Float64* outCycleStartBeat, Float64* outCycleEndBeat);
// Takes the same outputs as GetTransportState plus outIsRecording after outIsPlaying. The two
// signatures are therefore not interchangeable, and a record can hold both procs.
typedef OSStatus (*HostCallback_GetTransportState2)(void* inHostUserData, Boolean* outIsPlaying,
                                                    Boolean* outIsRecording,
                                                    Boolean* outTransportStateChanged,
                                                    Float64* outCurrentSampleInTimeLine,
                                                    Boolean* outIsCycling, Float64* outCycleStartBeat,
                                                    Float64* outCycleEndBeat);

// hostUserData is the only context pointer in the record, and each callback type takes a void* as
// its first argument.
typedef struct HostCallbackInfo {
    void* hostUserData;
    HostCallback_GetBeatAndTempo beatAndTempoProc;
    HostCallback_GetMusicalTimeLocation musicalTimeLocationProc;
    HostCallback_GetTransportState transportStateProc;
    HostCallback_GetTransportState2 transportStateProc2;
} HostCallbackInfo;

// Parameters ------------------------------------------------------------------

typedef UInt32 AudioUnitParameterUnit;
// Plain codes 0 to 26, each a distinct value and not bit flags, so a parameter has exactly one
// unit.
enum {
    kAudioUnitParameterUnit_Generic = 0,
    kAudioUnitParameterUnit_Indexed = 1,
    kAudioUnitParameterUnit_Boolean = 2,
    kAudioUnitParameterUnit_Percent = 3,
    kAudioUnitParameterUnit_Seconds = 4,
    kAudioUnitParameterUnit_SampleFrames = 5,
    kAudioUnitParameterUnit_Phase = 6,
    kAudioUnitParameterUnit_Rate = 7,
    kAudioUnitParameterUnit_Hertz = 8,
    kAudioUnitParameterUnit_Cents = 9,
    kAudioUnitParameterUnit_RelativeSemiTones = 10,
    kAudioUnitParameterUnit_MIDINoteNumber = 11,
    kAudioUnitParameterUnit_MIDIController = 12,
    kAudioUnitParameterUnit_Decibels = 13,
    kAudioUnitParameterUnit_LinearGain = 14,
    kAudioUnitParameterUnit_Degrees = 15,
    kAudioUnitParameterUnit_EqualPowerCrossfade = 16,
    kAudioUnitParameterUnit_MixerFaderCurve1 = 17,
    kAudioUnitParameterUnit_Pan = 18,
    kAudioUnitParameterUnit_Meters = 19,
    kAudioUnitParameterUnit_AbsoluteCents = 20,
    kAudioUnitParameterUnit_Octaves = 21,
    kAudioUnitParameterUnit_BPM = 22,
    kAudioUnitParameterUnit_Beats = 23,
    kAudioUnitParameterUnit_Milliseconds = 24,
    kAudioUnitParameterUnit_Ratio = 25,
    kAudioUnitParameterUnit_CustomUnit = 26,
};

typedef UInt32 AudioUnitParameterOptions;
enum {
    // The single-bit flags may be ORed together. The display codes in bits 16 to 18 are values,
    // not bits.
    kAudioUnitParameterFlag_CFNameRelease = (1U << 4),
    kAudioUnitParameterFlag_OmitFromPresets = (1U << 13),
    kAudioUnitParameterFlag_PlotHistory = (1U << 14),
    kAudioUnitParameterFlag_MeterReadOnly = (1U << 15),
    // Covers the three-bit display field (bits 16 to 18) and the logarithmic bit 22: 0x70000 |
    // 0x400000 = 0x470000. Mask with it and compare the result, because the display codes share
    // bits: SquareRoot (0x10000) ORed with Squared (0x20000) reads as Cubed (0x30000).
    kAudioUnitParameterFlag_DisplayMask = (7U << 16) | (1U << 22),
    kAudioUnitParameterFlag_DisplaySquareRoot = (1U << 16),
    kAudioUnitParameterFlag_DisplaySquared = (2U << 16),
    kAudioUnitParameterFlag_DisplayCubed = (3U << 16),
    kAudioUnitParameterFlag_DisplayCubeRoot = (4U << 16),
    kAudioUnitParameterFlag_DisplayExponential = (5U << 16),
    kAudioUnitParameterFlag_HasClump = (1U << 20),
    kAudioUnitParameterFlag_ValuesHaveStrings = (1U << 21),
    // Logarithmic lies outside the three-bit field but inside DisplayMask, so a masked value of
    // exactly 0x400000 selects it.
    kAudioUnitParameterFlag_DisplayLogarithmic = (1U << 22),
    kAudioUnitParameterFlag_IsHighResolution = (1U << 23),
    kAudioUnitParameterFlag_NonRealTime = (1U << 24),
    kAudioUnitParameterFlag_CanRamp = (1U << 25),
    kAudioUnitParameterFlag_ExpertMode = (1U << 26),
    kAudioUnitParameterFlag_HasCFNameString = (1U << 27),
    kAudioUnitParameterFlag_IsGlobalMeta = (1U << 28),
    kAudioUnitParameterFlag_IsElementMeta = (1U << 29),
    kAudioUnitParameterFlag_IsReadable = (1U << 30),
    // Written as 1U so that the shift into bit 31 stays unsigned.
    kAudioUnitParameterFlag_IsWritable = (1U << 31),
};

// 104 bytes with 8-byte pointers: the name takes 52 bytes, padded to 56. unitName brings it to 64,
// clumpID to 68, padding to 72 and cfNameString to 80. The five 4-byte fields reach 100, and the
// struct is padded to 104.
typedef struct AudioUnitParameterInfo {
    // A fixed 52-byte buffer, and its length is part of the asserted size.
    char name[52];
    CFStringRef unitName;
    UInt32 clumpID;
    CFStringRef cfNameString;
    AudioUnitParameterUnit unit;
    AudioUnitParameterValue minValue;
    AudioUnitParameterValue maxValue;
    AudioUnitParameterValue defaultValue;
    AudioUnitParameterOptions flags;
} AudioUnitParameterInfo;

// Property 33: inValue NULL asks for the current value; the caller releases outString.
typedef struct AudioUnitParameterStringFromValue {
    // With 8-byte pointers, the 4-byte id is followed by 4 bytes of padding, giving 4 + 4 + 8 + 8
    // = 24.
    AudioUnitParameterID inParamID;
    const AudioUnitParameterValue* inValue;
    CFStringRef outString;
} AudioUnitParameterStringFromValue;

// Property 38.
typedef struct AudioUnitParameterValueFromString {
    // The layout is 4-byte id, 4 bytes of padding, 8-byte string reference, 4-byte value and 4
    // bytes of trailing padding, which is 24.
    AudioUnitParameterID inParamID;
    CFStringRef inString;
    AudioUnitParameterValue outValue;
} AudioUnitParameterValueFromString;

CF_EXTERN_C_END

static_assert(sizeof(AudioUnitParameterInfo) == 104, "parameter info layout");
// These sizes hold only with 8-byte pointers and 4-byte ids and values, as the arithmetic on each
// record shows. A build where any of these differ stops here at compile time.
static_assert(sizeof(AudioUnitParameterStringFromValue) == 24, "string-from-value layout");
static_assert(sizeof(AudioUnitParameterValueFromString) == 24, "value-from-string layout");
static_assert(sizeof(AudioUnitCocoaViewInfo) == 16, "Cocoa view info layout");
static_assert(sizeof(AUHostVersionIdentifier) == 16, "host identifier layout");
static_assert(sizeof(AUPreset) == 16, "preset record layout");
