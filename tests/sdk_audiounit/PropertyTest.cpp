/*
 * Tests the base property handling of PassThroughUnit through the host API. Covered are stream
 * formats and their change listeners, and published channel pairs deciding whether initialisation
 * succeeds. Also covered are element counts, parameter lists, scheduled parameters, maximum frames
 * per slice, host callbacks and presets. Each test opens its own unit with makeUnit and reads or
 * writes properties through the getProperty and setProperty helpers or raw AudioUnit calls.
 * Statuses are checked for both accepted and refused values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestUnits.h"
#include "sdk/corefoundation/CFNumber.h"

namespace {

// Returns a heap-allocated handle, which each test takes ownership of in a std::unique_ptr.
UnitHandle* makeUnit() {
    return new UnitHandle(registerV2(&AUPlugInFactory<PassThroughUnit>::Create));
}

// The default stream format narrowed to a single channel, with every other field left at its
// default.
AudioStreamBasicDescription monoFloat() {
    AudioStreamBasicDescription format = AUIOElement::DefaultStreamFormat();
    format.mChannelsPerFrame = 1;
    return format;
}

} // namespace

TEST(BaseProperties, StreamFormatsAndTheirListeners) {
    std::unique_ptr<UnitHandle> unit(makeUnit());
    int changes = 0;
    ASSERT_EQ(AudioUnitAddPropertyListener(
                  *unit, kAudioUnitProperty_StreamFormat,
                  [](void* data, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {
                      ++*static_cast<int*>(data);
                  },
                  &changes),
              noErr);
    AudioStreamBasicDescription format{};
    ASSERT_EQ(getProperty(*unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, format), noErr);
    EXPECT_EQ(format.mSampleRate, 44100.0);
    EXPECT_EQ(format.mChannelsPerFrame, 2u);
    EXPECT_EQ(format.mFormatFlags, kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved);

    EXPECT_EQ(setProperty(*unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, monoFloat()),
              noErr);
    EXPECT_EQ(changes, 1);
    // The same format again changes nothing.
    EXPECT_EQ(setProperty(*unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, monoFloat()),
              noErr);
    EXPECT_EQ(changes, 1);
    Float64 rate = 48000;
    // A sample-rate set on the output element also counts as a stream-format change, raising the
    // count to 2.
    EXPECT_EQ(setProperty(*unit, kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0, rate), noErr);
    EXPECT_EQ(changes, 2);
    // The input scope has no element 1, and the global scope holds no stream format. Each is
    // refused with its own status.
    EXPECT_EQ(setProperty(*unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 1, monoFloat()),
              kAudioUnitErr_InvalidElement);
    EXPECT_EQ(setProperty(*unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Global, 0, monoFloat()),
              kAudioUnitErr_InvalidScope);
    AudioStreamBasicDescription huge = monoFloat();
    // 100000 channels is refused as an unsupported format, not stored.
    huge.mChannelsPerFrame = 100000;
    EXPECT_EQ(setProperty(*unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, huge),
              kAudioUnitErr_FormatNotSupported);
    // A value size of 8 bytes, smaller than a stream format, is refused as an invalid value.
    EXPECT_EQ(
        AudioUnitSetProperty(*unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &format, 8),
        kAudioUnitErr_InvalidPropertyValue);

    // Initialising checks the channels; once initialised the formats are fixed.
    EXPECT_EQ(AudioUnitInitialize(*unit), kAudioUnitErr_FormatNotSupported);
    format.mChannelsPerFrame = 1;
    ASSERT_EQ(setProperty(*unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, monoFloat()),
              noErr);
    EXPECT_EQ(AudioUnitInitialize(*unit), noErr);
    EXPECT_EQ(setProperty(*unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0,
                          AUIOElement::DefaultStreamFormat()),
              kAudioUnitErr_PropertyNotWritable);
    EXPECT_EQ(
        AudioUnitRemovePropertyListenerWithUserData(*unit, kAudioUnitProperty_StreamFormat, nullptr, nullptr),
        noErr);
}

TEST(BaseProperties, PublishedChannelPairsDecideInitialisation) {
    // One row for each published pair list and requested channel counts, with whether initialising
    // should succeed.
    struct Case {
        std::vector<AUChannelInfo> pairs;
        UInt32 inputs, outputs;
        bool accepted;
    };
    // With no pairs, the rows accept 2 in 2 out and refuse 1 in 2 out, and a listed pair accepts
    // only its exact counts. A -1 input with 2 outputs accepts 5 in. {-1,-1} accepts 3 in 3 out
    // but not 3 in 2 out. {-1,-2} accepts 3 in 1 out, and {-2,-1} accepts 1 in 4 out.
    const Case cases[] = {
        {{}, 2, 2, true},
        {{}, 1, 2, false},
        {{{1, 1}, {1, 2}}, 1, 2, true},
        {{{1, 1}, {1, 2}}, 2, 2, false},
        {{{-1, 2}}, 5, 2, true},
        {{{-1, -1}}, 3, 3, true},
        {{{-1, -1}}, 3, 2, false},
        {{{-1, -2}}, 3, 1, true},
        {{{-2, -1}}, 1, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.inputs << " in " << c.outputs << " out, " << c.pairs.size() << " pairs");
        // sChannelPairs is static. It is set before the unit is made, and cleared after the loop
        // so that later tests see no published pairs.
        PassThroughUnit::sChannelPairs = c.pairs;
        std::unique_ptr<UnitHandle> unit(makeUnit());
        AudioStreamBasicDescription format = AUIOElement::DefaultStreamFormat();
        format.mChannelsPerFrame = c.inputs;
        ASSERT_EQ(setProperty(*unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, format),
                  noErr);
        format.mChannelsPerFrame = c.outputs;
        ASSERT_EQ(setProperty(*unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, format),
                  noErr);
        EXPECT_EQ(AudioUnitInitialize(*unit),
                  c.accepted ? OSStatus{noErr} : OSStatus{kAudioUnitErr_FormatNotSupported});
        UInt32 size = 0;
        const OSStatus status = AudioUnitGetPropertyInfo(*unit, kAudioUnitProperty_SupportedNumChannels,
                                                         kAudioUnitScope_Global, 0, &size, nullptr);
        // SupportedNumChannels exists only when pairs are published. Its size is one AUChannelInfo
        // per pair, for example 2 pairs give twice sizeof(AUChannelInfo).
        EXPECT_EQ(status, c.pairs.empty() ? OSStatus{kAudioUnitErr_InvalidProperty} : OSStatus{noErr});
        if (!c.pairs.empty()) {
            EXPECT_EQ(size, c.pairs.size() * sizeof(AUChannelInfo));
        }
    }
    PassThroughUnit::sChannelPairs.clear();
}

TEST(BaseProperties, ElementsParametersAndScheduling) {
    std::unique_ptr<UnitHandle> unit(makeUnit());
    UInt32 count = 0;
    Boolean writable = true;
    // ElementCount reports itself read-only and a write is refused. Reading it on the global scope
    // gives one element.
    EXPECT_EQ(AudioUnitGetPropertyInfo(*unit, kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 0,
                                       nullptr, &writable),
              noErr);
    EXPECT_FALSE(writable);
    EXPECT_EQ(setProperty(*unit, kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 0, UInt32{3}),
              kAudioUnitErr_PropertyNotWritable);
    EXPECT_EQ(getProperty(*unit, kAudioUnitProperty_ElementCount, kAudioUnitScope_Global, 0, count), noErr);
    EXPECT_EQ(count, 1u);

    std::vector<AudioUnitParameterID> ids(3);
    // The list holds ids 0, 1 and 2. A size of 4 bytes fits only one id and is refused.
    UInt32 size = 3 * sizeof(AudioUnitParameterID);
    ASSERT_EQ(AudioUnitGetProperty(*unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                                   ids.data(), &size),
              noErr);
    EXPECT_EQ(ids, (std::vector<AudioUnitParameterID>{0, 1, 2}));
    size = 4;
    EXPECT_EQ(AudioUnitGetProperty(*unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                                   ids.data(), &size),
              kAudioUnitErr_InvalidPropertyValue);

    AudioUnitParameterEvent events[2]{};
    events[0].scope = kAudioUnitScope_Global;
    events[0].parameter = 1;
    events[0].eventType = kParameterEvent_Immediate;
    events[0].eventValues.immediate.value = 0.75f;
    // An immediate event takes effect at once, as the read back shows.
    EXPECT_EQ(AudioUnitScheduleParameters(*unit, events, 1), noErr);
    AudioUnitParameterValue value = 0;
    EXPECT_EQ(AudioUnitGetParameter(*unit, 1, kAudioUnitScope_Global, 0, &value), noErr);
    EXPECT_EQ(value, 0.75f);
    events[1] = events[0];
    events[1].eventType = kParameterEvent_Ramped;
    // A batch that contains a ramped event is refused as unimplemented.
    EXPECT_EQ(AudioUnitScheduleParameters(*unit, events, 2), kAudio_UnimplementedError);

    // Other scopes keep parameters by id as they are set.
    EXPECT_EQ(AudioUnitSetParameter(*unit, 77, kAudioUnitScope_Output, 0, 3.0f, 0), noErr);
    EXPECT_EQ(AudioUnitGetParameter(*unit, 77, kAudioUnitScope_Output, 0, &value), noErr);
    EXPECT_EQ(value, 3.0f);
    // An id never set in that scope is refused.
    EXPECT_EQ(AudioUnitGetParameter(*unit, 78, kAudioUnitScope_Output, 0, &value),
              kAudioUnitErr_InvalidParameter);
}

TEST(BaseProperties, MaximumFramesHostCallbacksAndPresets) {
    std::unique_ptr<UnitHandle> unit(makeUnit());
    // Zero frames and anything above kMaxFramesPerSliceLimit are refused, while 8192 is accepted.
    EXPECT_EQ(
        setProperty(*unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, UInt32{0}),
        kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(setProperty(*unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                          AUBase::kMaxFramesPerSliceLimit + 1),
              kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(
        setProperty(*unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, UInt32{8192}),
        noErr);

    // An older host passes only the first callbacks; the rest read as none.
    struct Older {
        void* userData;
        HostCallback_GetBeatAndTempo beatAndTempo;
    } older{reinterpret_cast<void*>(0x1234), [](void*, Float64* beat, Float64* tempo) -> OSStatus {
                if (beat) *beat = 1.5;
                if (tempo) *tempo = 120;
                return noErr;
            }};
    // The value is smaller than a full HostCallbackInfo. Reading back returns the fields given,
    // with a null transport-state callback.
    EXPECT_EQ(setProperty(*unit, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, older), noErr);
    HostCallbackInfo info{};
    ASSERT_EQ(getProperty(*unit, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, info), noErr);
    EXPECT_EQ(info.hostUserData, older.userData);
    EXPECT_EQ(info.beatAndTempoProc, older.beatAndTempo);
    EXPECT_EQ(info.transportStateProc, nullptr);

    AUPreset preset{};
    ASSERT_EQ(getProperty(*unit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, preset), noErr);
    // With no preset chosen, the present preset is number -1 named Untitled. The returned name is
    // released by the caller, as here.
    EXPECT_EQ(preset.presetNumber, -1);
    char name[64];
    ASSERT_TRUE(CFStringGetCString(preset.presetName, name, sizeof name, kCFStringEncodingUTF8));
    EXPECT_STREQ(name, "Untitled");
    CFRelease(preset.presetName);
    const AUPreset mine{-1, CFSTR("Mine")};
    // A user preset, number -1, with a string name is stored and read back by that name.
    EXPECT_EQ(setProperty(*unit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, mine), noErr);
    ASSERT_EQ(getProperty(*unit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, preset), noErr);
    ASSERT_TRUE(CFStringGetCString(preset.presetName, name, sizeof name, kCFStringEncodingUTF8));
    EXPECT_STREQ(name, "Mine");
    CFRelease(preset.presetName);
    // Without factory presets the unit refuses a factory number; a name that is no string is refused.
    EXPECT_EQ(
        setProperty(*unit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, AUPreset{3, nullptr}),
        kAudioUnitErr_InvalidPropertyValue);
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &preset.presetNumber);
    EXPECT_EQ(setProperty(*unit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0,
                          AUPreset{-1, reinterpret_cast<CFStringRef>(number)}),
              kAudioUnitErr_InvalidPropertyValue);
    CFRelease(number);
    CFArrayRef presets = nullptr;
    // The unit has no factory presets, so this property is invalid for it.
    EXPECT_EQ(getProperty(*unit, kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, presets),
              kAudioUnitErr_InvalidProperty);
}
