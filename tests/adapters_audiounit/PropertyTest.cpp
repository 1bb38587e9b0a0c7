/*
 * Checks the unit's property handling through the Audio Unit API: latency, tail time, the in-place
 * and bypass flags, parameter text conversion, the host identifier, the adapter object and Cocoa
 * view, stream formats, sample rates and the slice size. It also covers refusals of unknown
 * properties, wrong scopes, short buffers and out-of-bounds render calls. Each test builds its own
 * UnitInstance and drives it through getProperty, setProperty or the raw AudioUnit calls. It then
 * looks at the effect behind the unit through unit.effect(). Some properties behave differently
 * once AudioUnitInitialize has run, so those tests check the uninitialised case first and
 * initialise afterwards.
 */
#include <dlfcn.h>
#include <syslog.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "HostFixture.h"
#include "VmcVersion.h"

namespace {

// Asks the unit to format a parameter value as text. A null value asks for the current value of
// the parameter. The optional status receives the call's result, and an empty string comes back on
// any error.
std::string stringFromValue(AudioUnit unit, AudioUnitParameterID id, const AudioUnitParameterValue* value,
                            OSStatus* status = nullptr) {
    // outString starts null and is filled by the unit only on success. On success the caller owns
    // that CFString.
    AudioUnitParameterStringFromValue record{id, value, nullptr};
    const OSStatus result =
        getProperty(unit, kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0, record);
    if (status != nullptr) *status = result;
    if (result != noErr) return {};
    // The text is copied into a std::string before CFRelease, because the CFString is not used
    // after it is released.
    const std::string text = toStdString(record.outString);
    CFRelease(record.outString);
    return text;
}

} // namespace

TEST(Properties, LatencyTailInPlaceAndBypass) {
    UnitInstance unit;
    // The value starts at -1 so that a call which writes nothing cannot pass as a reported zero.
    Float64 seconds = -1;
    EXPECT_EQ(getProperty(unit.get(), kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, seconds), noErr);
    EXPECT_EQ(seconds, 0.0);
    seconds = -1;
    EXPECT_EQ(getProperty(unit.get(), kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0, seconds),
              noErr);
    EXPECT_EQ(seconds, 0.0);
    // Latency belongs to the global scope.
    EXPECT_EQ(getProperty(unit.get(), kAudioUnitProperty_Latency, kAudioUnitScope_Input, 0, seconds),
              kAudioUnitErr_InvalidScope);

    // The flag starts at 7 so the test can tell the unit really wrote 0.
    UInt32 flag = 7;
    EXPECT_EQ(getProperty(unit.get(), kAudioUnitProperty_InPlaceProcessing, kAudioUnitScope_Global, 0, flag),
              noErr);
    EXPECT_EQ(flag, 0u);
    // Any nonzero value turns in-place processing on; the read back below expects 5 to come back
    // as 1.
    EXPECT_EQ(
        setProperty(unit.get(), kAudioUnitProperty_InPlaceProcessing, kAudioUnitScope_Global, 0, UInt32{5}),
        noErr);
    EXPECT_EQ(getProperty(unit.get(), kAudioUnitProperty_InPlaceProcessing, kAudioUnitScope_Global, 0, flag),
              noErr);
    EXPECT_EQ(flag, 1u);

    Boolean writable = false;
    UInt32 size = 0;
    // The property info must report a 4-byte, writable value, which is what a host checks before
    // writing bypass.
    EXPECT_EQ(AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0,
                                       &size, &writable),
              noErr);
    EXPECT_EQ(size, 4u);
    EXPECT_TRUE(writable);
    EXPECT_EQ(getProperty(unit.get(), kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, flag),
              noErr);
    EXPECT_EQ(flag, 0u);
    EXPECT_EQ(setProperty(unit.get(), kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, UInt32{1}),
              noErr);
    // Setting the property must reach the effect itself, not only the value the unit stores.
    EXPECT_TRUE(unit.effect()->isBypassed());
    EXPECT_EQ(getProperty(unit.get(), kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, flag),
              noErr);
    EXPECT_EQ(flag, 1u);
    // A 2-byte value is shorter than the 4 bytes the property needs, so it is refused as a bad
    // value rather than read past its end.
    const UInt16 tooShort = 0;
    EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0,
                                   &tooShort, sizeof tooShort),
              kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(setProperty(unit.get(), kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, UInt32{0}),
              noErr);
    EXPECT_FALSE(unit.effect()->isBypassed());
    // Read-only entries of the table.
    EXPECT_EQ(setProperty(unit.get(), kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, Float64{1}),
              kAudioUnitErr_PropertyNotWritable);
}

// A repeated bypass setting must not reset the effect. The effect's change count is the measure:
// it stays the same for a redundant write and moves once bypass really changes.
TEST(Properties, BypassSetToItsStateDoesNotResetTheEffect) {
    UnitInstance unit;
    // Bypass only resets the effect while the unit is initialised, so the test initialises first.
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    ASSERT_EQ(setProperty(unit.get(), kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, UInt32{1}),
              noErr);
    const uint16_t before = unit.effect()->getChangeCount();
    ASSERT_EQ(setProperty(unit.get(), kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, UInt32{1}),
              noErr);
    EXPECT_EQ(unit.effect()->getChangeCount(), before);
    // Switching it off while initialised resets, then tells the effect.
    ASSERT_EQ(setProperty(unit.get(), kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, UInt32{0}),
              noErr);
    EXPECT_NE(unit.effect()->getChangeCount(), before);
    EXPECT_FALSE(unit.effect()->isBypassed());
}

TEST(Properties, ParameterStringFromValue) {
    UnitInstance unit;
    // Each expected text is the unit's formatting of that value. A null value gives the current
    // value, which is why parameter 26 reads "100 %" and parameter 6 reads "3:1".
    const AudioUnitParameterValue half = 0.5f;
    const AudioUnitParameterValue one = 1.0f;
    const AudioUnitParameterValue stepFive = 5.0f;
    EXPECT_EQ(stringFromValue(unit, 26, &half), "50 %");
    EXPECT_EQ(stringFromValue(unit, 26, nullptr), "100 %");
    EXPECT_EQ(stringFromValue(unit, 0, &one), "In");
    EXPECT_EQ(stringFromValue(unit, 6, &stepFive), "Flood");
    EXPECT_EQ(stringFromValue(unit, 6, nullptr), "3:1");
    const AudioUnitParameterValue reference = 1.0f / 1.485f;
    EXPECT_EQ(stringFromValue(unit, 32, &reference), "0.00 VU");
    EXPECT_EQ(stringFromValue(unit, 31, &one), "2x");
    // Parameter 34 is refused as an invalid parameter, so only the status is checked and the empty
    // text is ignored.
    OSStatus status = noErr;
    stringFromValue(unit, 34, &half, &status);
    EXPECT_EQ(status, kAudioUnitErr_InvalidParameter);
}

TEST(Properties, ParameterValueFromString) {
    UnitInstance unit;
    // Each case names the parameter, the text sent, the status the unit must answer, and the value
    // it must write when that status is noErr.
    struct Case {
        AudioUnitParameterID id;
        const char* text;
        OSStatus status;
        AudioUnitParameterValue value;
    };
    // The expected values for parameter 30 equal 10^(text/20): "-14" gives about 0.1995 and "-12"
    // about 0.2512. "+3" would give about 1.41, so the expected 1.0 shows the result is held at 1.
    const Case cases[] = {
        {30, "-14", noErr, 0.19952623f},
        {30, "+3", noErr, 1.0f},
        // Texts the effect does not parse keep the current value (step 2 here).
        {6, "Flood", noErr, 2.0f},
        {6, "a text that is much longer than thirty-one bytes", noErr, 2.0f},
        // Longer texts are cut to 31 bytes.
        {30, "-12                                  ", noErr, 0.25118864f},
        {32, "0", kAudioUnitErr_InvalidPropertyValue, 0},
        {1000, "0", kAudioUnitErr_InvalidPropertyValue, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // outValue starts at -1, so a case that expects a value only passes if the unit wrote one.
        AudioUnitParameterValueFromString record{
            c.id, CFStringCreateWithCString(nullptr, c.text, kCFStringEncodingUTF8), -1};
        EXPECT_EQ(getProperty(unit.get(), kAudioUnitProperty_ParameterValueFromString, kAudioUnitScope_Global,
                              0, record),
                  c.status);
        if (c.status == noErr) {
            EXPECT_FLOAT_EQ(record.outValue, c.value);
        }
        // The input string is created by the test for each case and released by it, whatever the
        // unit answered.
        CFRelease(record.inString);
    }
    // A record with no input string at all is refused, not treated as an empty text.
    AudioUnitParameterValueFromString missing{30, nullptr, 0};
    EXPECT_EQ(getProperty(unit.get(), kAudioUnitProperty_ParameterValueFromString, kAudioUnitScope_Global, 0,
                          missing),
              kAudioUnitErr_InvalidPropertyValue);
}

TEST(Properties, HostIdentifierIsSetOnly) {
    UnitInstance unit;
    // The host name and a packed version are handed to the unit once; the host interface reads
    // them back below.
    AUHostVersionIdentifier identifier{CFSTR("Test Host"), 0x02130000};
    EXPECT_EQ(
        setProperty(unit.get(), kAudioUnitProperty_AUHostIdentifier, kAudioUnitScope_Global, 0, identifier),
        noErr);
    // 8 bytes is less than the identifier structure needs, so the write is refused.
    EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_AUHostIdentifier, kAudioUnitScope_Global, 0,
                                   &identifier, 8),
              kAudioUnitErr_InvalidPropertyValue);
    // The identifier can only be written; reading it is answered as an unknown property.
    EXPECT_EQ(
        getProperty(unit.get(), kAudioUnitProperty_AUHostIdentifier, kAudioUnitScope_Global, 0, identifier),
        kAudioUnitErr_InvalidProperty);
    TQHostInterface* host = unit.effect()->getHost();
    // GetHostName gets 31 as its limit, one less than the buffer, leaving room for the terminator.
    char name[32];
    ASSERT_TRUE(host->GetHostName(name, 31));
    EXPECT_STREQ(name, "Test Host");
    int32_t major = 0, minor = 0, fix = 0;
    // The test expects the packed version to be reported as major 2, minor 1 and fix 3.
    host->GetHostVersion(&major, &minor, &fix);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 1);
    EXPECT_EQ(fix, 3);
    EXPECT_EQ(host->GetPlugInFormat(), 1);
}

TEST(Properties, AdapterObjectAndCocoaView) {
    UnitInstance unit;
    AUAdapter* adapter = nullptr;
    // The adapter pointer is a custom property of the unit, answered only in the global scope.
    ASSERT_EQ(getProperty(unit.get(), AUAdapter::kAdapterObjectProperty, kAudioUnitScope_Global, 0, adapter),
              noErr);
    EXPECT_NE(adapter, nullptr);
    EXPECT_EQ(getProperty(unit.get(), AUAdapter::kAdapterObjectProperty, kAudioUnitScope_Output, 0, adapter),
              kAudioUnitErr_InvalidProperty);

    // The unit fills a bundle URL and a class name, both of which the test must release at the
    // end.
    AudioUnitCocoaViewInfo view{};
    ASSERT_EQ(getProperty(unit.get(), kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, view), noErr);
    UInt8 path[2048];
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(view.mCocoaAUViewBundleLocation, true, path, sizeof path));
    char expected[2048];
    // realpath resolves both paths, so symbolic links or relative parts in either of them do not
    // make the comparison fail.
    ASSERT_NE(realpath(VMC_COMPONENT_BUNDLE, expected), nullptr);
    char actual[2048];
    ASSERT_NE(realpath(reinterpret_cast<const char*>(path), actual), nullptr);
    EXPECT_STREQ(actual, expected);
    // The class carries the version, and the bundle exports a factory under that name.
    std::string versioned = VMC_VERSION_TEXT;
    // Dots in the version text become underscores, so the class name can serve as a symbol name.
    std::replace(versioned.begin(), versioned.end(), '.', '_');
    EXPECT_EQ(toStdString(view.mCocoaAUViewClass[0]), "VelmoranMC_" + versioned + "_AUViewFactory");
    // The bundle binary is loaded privately, so the factory symbol is looked up only through this
    // handle.
    void* binary = dlopen(VMC_COMPONENT_BUNDLE "/Contents/MacOS/VelmoranMC", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(binary, nullptr) << dlerror();
    EXPECT_NE(dlsym(binary, toStdString(view.mCocoaAUViewClass[0]).c_str()), nullptr);
    dlclose(binary);
    CFRelease(view.mCocoaAUViewBundleLocation);
    CFRelease(view.mCocoaAUViewClass[0]);
}

TEST(Properties, UnknownPropertiesScopesAndShortBuffers) {
    UnitInstance unit;
    UInt32 value = 0;
    // 60000 stands for a property id the unit does not know.
    EXPECT_EQ(getProperty(unit.get(), 60000, kAudioUnitScope_Global, 0, value),
              kAudioUnitErr_InvalidProperty);
    // Bypass outside the global scope is answered as an unknown property. Latency, by contrast,
    // answers kAudioUnitErr_InvalidScope.
    EXPECT_EQ(getProperty(unit.get(), kAudioUnitProperty_BypassEffect, kAudioUnitScope_Input, 0, value),
              kAudioUnitErr_InvalidProperty);
    // Less room than the value needs is refused, not cut.
    Float64 latency = 0;
    // 4 bytes is less than the 8 a Float64 latency needs.
    UInt32 size = 4;
    EXPECT_EQ(
        AudioUnitGetProperty(unit, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, &latency, &size),
        kAudioUnitErr_InvalidPropertyValue);
    // Without a destination the size is answered.
    size = 0;
    EXPECT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global,
                                   0, nullptr, &size),
              noErr);
    // With a null destination, the size written back is the size of the whole record.
    EXPECT_EQ(size, sizeof(AudioUnitParameterStringFromValue));
}

TEST(Properties, StreamFormatsOtherThanFloatAreRefused) {
    UnitInstance unit;
    // Each refused format below breaks one rule of what the unit accepts. The rules are
    // non-interleaved float, PCM, a channel count that is neither 0 nor 9, and a finite rate from
    // 8000 to 768000. The rate cases test 0, negative, NaN, infinite, below 8000 and above 768000.
    AudioStreamBasicDescription integer = floatFormat(2);
    integer.mFormatFlags =
        kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
    integer.mBytesPerFrame = integer.mBytesPerPacket = 2;
    integer.mBitsPerChannel = 16;
    AudioStreamBasicDescription interleaved = floatFormat(2);
    interleaved.mFormatFlags = kAudioFormatFlagsNativeFloatPacked;
    interleaved.mBytesPerFrame = interleaved.mBytesPerPacket = 8;
    AudioStreamBasicDescription packedInteger = floatFormat(2);
    // Packed and non-interleaved without the float flag describes integers, so it is refused too.
    packedInteger.mFormatFlags = kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
    AudioStreamBasicDescription notPCM = floatFormat(2);
    notPCM.mFormatID = 0x61616320; // 'aac '
    const AudioStreamBasicDescription refused[] = {integer,
                                                   interleaved,
                                                   packedInteger,
                                                   notPCM,
                                                   floatFormat(0),
                                                   floatFormat(9),
                                                   floatFormat(2, 0),
                                                   floatFormat(2, -48000),
                                                   floatFormat(2, std::numeric_limits<double>::quiet_NaN()),
                                                   floatFormat(2, std::numeric_limits<double>::infinity()),
                                                   floatFormat(2, 1.0),
                                                   floatFormat(2, 10.0),
                                                   floatFormat(2, 7999.0),
                                                   floatFormat(2, 768001.0),
                                                   floatFormat(2, 1.0e12)};
    for (const AudioStreamBasicDescription& format : refused) {
        // Every refused format must be turned down on both the input and the output scope.
        for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
            EXPECT_EQ(setProperty(unit.get(), kAudioUnitProperty_StreamFormat, scope, 0, format),
                      kAudioUnitErr_FormatNotSupported)
                << "flags " << format.mFormatFlags << " channels " << format.mChannelsPerFrame << " rate "
                << format.mSampleRate;
        }
    }
    // A rate of 0 is refused through the SampleRate property as well.
    Float64 rate = 0;
    EXPECT_EQ(setProperty(unit.get(), kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0, rate),
              kAudioUnitErr_InvalidPropertyValue);
    // The unit keeps its formats, and a valid change reaches the effect's sample rate.
    AudioStreamBasicDescription current{};
    // After all the refusals the output must still report the 2-channel format it had.
    ASSERT_EQ(getProperty(unit.get(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, current),
              noErr);
    EXPECT_EQ(current.mChannelsPerFrame, 2u);
    EXPECT_EQ(setProperty(unit.get(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0,
                          floatFormat(2, 96000)),
              noErr);
    // An accepted output format passes its rate on to the effect.
    EXPECT_EQ(unit.effect()->getSampleRate(), 96000.0f);
    // The accepted rates run from 8 kHz to 768 kHz.
    for (const Float64 edge : {8000.0, 768000.0}) {
        EXPECT_EQ(setProperty(unit.get(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0,
                              floatFormat(2, edge)),
                  noErr);
        EXPECT_EQ(unit.effect()->getSampleRate(), static_cast<float>(edge));
    }
    rate = 48000;
    // Setting the rate on the input scope also reaches the effect.
    EXPECT_EQ(setProperty(unit.get(), kAudioUnitProperty_SampleRate, kAudioUnitScope_Input, 0, rate), noErr);
    EXPECT_EQ(unit.effect()->getSampleRate(), 48000.0f);
    // Formats are fixed while initialised.
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    EXPECT_EQ(
        setProperty(unit.get(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, floatFormat(1)),
        kAudioUnitErr_PropertyNotWritable);
}

// The latency follows the Oversampling setting, and listeners hear of a change on the main thread.
TEST(Properties, LatencyFollowsOversamplingAndIsAnnounced) {
    UnitInstance unit;
    struct Listener {
        int calls = 0;
    } listener;
    // The listener only counts the calls, so the test can require exactly one announcement per
    // change.
    ASSERT_EQ(AudioUnitAddPropertyListener(
                  unit, kAudioUnitProperty_Latency,
                  [](void* data, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {
                      ++static_cast<Listener*>(data)->calls;
                  },
                  &listener),
              noErr);
    // Each pair is a setting of parameter 31 and the latency in frames it must produce. The
    // latency in seconds times the sample rate must give that frame count, for example 89 frames
    // at step 2.
    const std::pair<AudioUnitParameterValue, int32_t> steps[] = {{2.0f, 89}, {1.0f, 81}, {0.0f, 0}};
    for (const auto& [step, frames] : steps) {
        SCOPED_TRACE(step);
        // The round limit allows up to 500 runs of 10 ms, about 5 s, before the count is checked.
        const int before = listener.calls;
        ASSERT_EQ(AudioUnitSetParameter(unit, 31, kAudioUnitScope_Global, 0, step, 0), noErr);
        // The announcement comes from the unit's timer: run the main loop until it has come.
        for (int round = 0; round < 500 && listener.calls == before; ++round)
            CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
        EXPECT_EQ(listener.calls, before + 1);
        Float64 seconds = -1;
        ASSERT_EQ(getProperty(unit.get(), kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, seconds),
                  noErr);
        EXPECT_DOUBLE_EQ(seconds * static_cast<Float64>(unit.effect()->getSampleRate()), frames);
    }
}

TEST(Properties, MaximumFramesPerSlice) {
    UnitInstance unit;
    struct Listener {
        int calls = 0;
    } listener;
    // The listener counts announcements of the slice size, so the test can check that refused
    // sizes announce nothing.
    ASSERT_EQ(AudioUnitAddPropertyListener(
                  unit, kAudioUnitProperty_MaximumFramesPerSlice,
                  [](void* data, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {
                      ++static_cast<Listener*>(data)->calls;
                  },
                  &listener),
              noErr);
    UInt32 frames = 0;
    ASSERT_EQ(
        getProperty(unit.get(), kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, frames),
        noErr);
    // 1156 is the size the unit reports before any host has set one.
    EXPECT_EQ(frames, 1156u);
    EXPECT_EQ(setProperty(unit.get(), kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                          UInt32{4096}),
              noErr);
    // One accepted write gives exactly one announcement, and the new size reaches the effect's
    // block size.
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(unit.effect()->getBlockSize(), 4096);
    // Only sizes whose buffers can be allocated are taken.
    for (UInt32 refused : {0u, AUBase::kMaxFramesPerSliceLimit + 1, 0xFFFFFFFFu}) {
        EXPECT_EQ(setProperty(unit.get(), kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                              refused),
                  kAudioUnitErr_InvalidPropertyValue)
            << refused;
    }
    // After the refusals both the block size and the listener count are unchanged.
    EXPECT_EQ(unit.effect()->getBlockSize(), 4096);
    EXPECT_EQ(listener.calls, 1);
    // Unlike the stream format, the slice size may still change while the unit is initialised, up
    // to the limit itself.
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    EXPECT_EQ(setProperty(unit.get(), kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                          AUBase::kMaxFramesPerSliceLimit),
              noErr);
    EXPECT_EQ(unit.effect()->getBlockSize(), static_cast<int32_t>(AUBase::kMaxFramesPerSliceLimit));
}

TEST(Properties, RenderRefusesMoreFramesThanTheMaximum) {
    UnitInstance unit;
    // The maximum is set to 256 so that 256 frames render and 257 do not.
    ASSERT_EQ(setProperty(unit.get(), kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                          UInt32{256}),
              noErr);
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    // The render call pulls its input, so a silent source is connected before rendering.
    connectSilentInput(unit);
    AudioTimeStamp timeStamp{};
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRenderActionFlags flags = 0;
    StereoBufferList buffers;
    EXPECT_EQ(AudioUnitRender(unit, &flags, &timeStamp, 0, 256, buffers.get()), noErr);

    // The refusal is written to the system log; the test shows the log on standard error.
    openlog("adapters_audiounit", LOG_PERROR, LOG_USER);
    // Standard error is captured only around the refused call, so the captured text holds its log
    // line.
    testing::internal::CaptureStderr();
    StereoBufferList more;
    EXPECT_EQ(AudioUnitRender(unit, &flags, &timeStamp, 0, 257, more.get()),
              kAudioUnitErr_TooManyFramesToProcess);
    const std::string log = testing::internal::GetCapturedStderr();
    // The log is closed before the checks, so later tests do not mirror syslog to standard error.
    closelog();
    EXPECT_NE(
        log.find("kAudioUnitErr_TooManyFramesToProcess : inFramesToProcess=257, mMaxFramesPerSlice=256"),
        std::string::npos)
        << log;
    // Without a time stamp or a buffer list.
    EXPECT_EQ(AudioUnitRender(unit, &flags, nullptr, 0, 64, buffers.get()), kAudio_ParamError);
    // A null buffer list is refused the same way as a null time stamp.
    EXPECT_EQ(AudioUnitRender(unit, &flags, &timeStamp, 0, 64, nullptr), kAudio_ParamError);
    // Element 1 is not a valid output for this unit.
    EXPECT_EQ(AudioUnitRender(unit, &flags, &timeStamp, 1, 64, buffers.get()), kAudioUnitErr_InvalidElement);
}
