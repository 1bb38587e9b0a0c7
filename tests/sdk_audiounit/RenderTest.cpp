/*
 * Drives AudioUnitRender on pass-through test units and checks where the input comes from, where
 * the output lands, which notifications fire and which arguments are refused. Input comes either
 * from InputSource, installed as the render callback, or from a second unit joined by a
 * connection. Output is laid out as a two-buffer AudioBufferList whose buffers are either the
 * host's or left null for the unit to fill. The render helper supplies a timestamp with only the
 * sample time valid. Each unit needs its input set and must be initialized before it renders.
 */
#include <gtest/gtest.h>
#include <syslog.h>

#include <cstring>
#include <vector>

#include "TestUnits.h"

namespace {

// The host's input: channel c of frame i holds 1000 c + i + sample time.
struct InputSource {
    std::vector<float> left, right;
    UInt32 bufferFrames = 0; // 0: the unit's buffers; else the source hands back its own
    int calls = 0;

    static OSStatus render(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp* timeStamp, UInt32,
                           UInt32 frames, AudioBufferList* data) {
        auto* self = static_cast<InputSource*>(refCon);
        ++self->calls;
        // With bufferFrames set, the source replaces the unit's buffer pointers with its own
        // zeroed vectors of that length, whatever frame count was asked for. This lets a test
        // trigger the unit's size check.
        if (self->bufferFrames > 0) {
            self->left.assign(self->bufferFrames, 0.0f);
            self->right.assign(self->bufferFrames, 0.0f);
            data->mBuffers[0] = {1, self->bufferFrames * 4, self->left.data()};
            data->mBuffers[1] = {1, self->bufferFrames * 4, self->right.data()};
            return noErr;
        }
        // Example: sample time 100, channel 1, frame 5 gives 1000 + 5 + 100 = 1105.
        for (UInt32 c = 0; c < data->mNumberBuffers; ++c) {
            auto* samples = static_cast<float*>(data->mBuffers[c].mData);
            for (UInt32 i = 0; i < frames; ++i)
                samples[i] = 1000.0f * static_cast<float>(c) + static_cast<float>(i) +
                             static_cast<float>(timeStamp->mSampleTime);
        }
        return noErr;
    }
};

struct Notifications {
    std::vector<AudioUnitRenderActionFlags> flags;
    static OSStatus render(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*, UInt32,
                           UInt32, AudioBufferList*) {
        // One entry per call, so a render with a notify installed adds a pre-render entry and a
        // post-render entry.
        static_cast<Notifications*>(refCon)->flags.push_back(*flags);
        return noErr;
    }
};

struct Output {
    // These two members are laid out as an AudioBufferList holding two buffers, which is what
    // list() depends on.
    UInt32 mNumberBuffers = 2;
    AudioBuffer mBuffers[2] = {{1, 0, nullptr}, {1, 0, nullptr}};
    std::vector<float> left, right;
    // With own = true the host gives buffers of `frames` frames.
    Output(bool own, UInt32 frames) {
        // Without own buffers, mData stays null and the size stays zero, so the unit must point
        // them at buffers of its own.
        if (!own) return;
        // The value -1 marks samples the render never wrote.
        left.assign(frames, -1.0f);
        right.assign(frames, -1.0f);
        mBuffers[0] = {1, frames * 4, left.data()};
        mBuffers[1] = {1, frames * 4, right.data()};
    }
    AudioBufferList* list() { return reinterpret_cast<AudioBufferList*>(this); }
    float sample(UInt32 channel, UInt32 frame) const {
        // Reads through mData, which after a render may point at the unit's buffer instead of left
        // or right.
        return static_cast<const float*>(mBuffers[channel].mData)[frame];
    }
};

OSStatus render(AudioUnit unit, Float64 sampleTime, UInt32 frames, AudioBufferList* data,
                AudioUnitRenderActionFlags* flags = nullptr) {
    AudioTimeStamp timeStamp{};
    timeStamp.mSampleTime = sampleTime;
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
    // Callers that don't care about the flags get a zeroed local, and bus 0 is always rendered.
    AudioUnitRenderActionFlags local = 0;
    return AudioUnitRender(unit, flags != nullptr ? flags : &local, &timeStamp, 0, frames, data);
}

void connectCallback(AudioUnit unit, InputSource& source) {
    const AURenderCallbackStruct callback{&InputSource::render, &source};
    // A fatal assertion here only returns from this helper; the calling test goes on.
    ASSERT_EQ(setProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, callback),
              noErr);
}

} // namespace

TEST(Render, PullsTheInputIntoTheHostsBuffersOrItsOwn) {
    // All four pairings of in-place processing and buffer ownership must give the same samples.
    for (bool inPlace : {false, true}) {
        for (bool hostBuffers : {true, false}) {
            SCOPED_TRACE(testing::Message() << "in place " << inPlace << ", host buffers " << hostBuffers);
            UnitHandle unit(registerV2(inPlace ? &AUPlugInFactory<InPlaceUnit>::Create
                                               : &AUPlugInFactory<PassThroughUnit>::Create));
            InputSource source;
            connectCallback(unit, source);
            ASSERT_EQ(AudioUnitInitialize(unit), noErr);
            Output output(hostBuffers, 64);
            ASSERT_EQ(render(unit, 100, 64, output.list()), noErr);
            EXPECT_EQ(source.calls, 1);
            ASSERT_NE(output.mBuffers[0].mData, nullptr);
            EXPECT_EQ(output.mBuffers[0].mDataByteSize, 64u * 4);
            // At sample time 100, channel 0 frame 0 is 100, frame 63 is 163, and channel 1 frame 5
            // is 1105.
            EXPECT_EQ(output.sample(0, 0), 100.0f);
            EXPECT_EQ(output.sample(0, 63), 163.0f);
            EXPECT_EQ(output.sample(1, 5), 1105.0f);
            if (hostBuffers) {
                // With host buffers the unit writes into them rather than swapping in its own.
                EXPECT_EQ(output.mBuffers[0].mData, output.left.data());
            }
        }
    }
}

TEST(Render, PullsFromAConnectedUnit) {
    UnitHandle source(registerV2(&AUPlugInFactory<PassThroughUnit>::Create));
    UnitHandle destination(registerV2(&AUPlugInFactory<PassThroughUnit>::Create));
    InputSource input;
    connectCallback(source, input);
    const AudioUnitConnection connection{source.unit, 0, 0};
    ASSERT_EQ(setProperty(destination.unit, kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0,
                          connection),
              noErr);
    // The source is initialized before the destination that pulls from it.
    ASSERT_EQ(AudioUnitInitialize(source), noErr);
    ASSERT_EQ(AudioUnitInitialize(destination), noErr);
    Output output(true, 32);
    ASSERT_EQ(render(destination, 7, 32, output.list()), noErr);
    // At sample time 7, left frame 31 is 31 + 7 = 38 and right frame 0 is 1000 + 7 = 1007.
    EXPECT_EQ(output.left[31], 38.0f);
    EXPECT_EQ(output.right[0], 1007.0f);
    // Disconnected, the unit has no input.
    const AudioUnitConnection none{nullptr, 0, 0};
    ASSERT_EQ(
        setProperty(destination.unit, kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input, 0, none),
        noErr);
    // A connection with a null source unit removes the input, so the next render reports no
    // connection.
    EXPECT_EQ(render(destination, 39, 32, output.list()), kAudioUnitErr_NoConnection);
}

TEST(Render, NotificationsSurroundTheRender) {
    UnitHandle unit(registerV2(&AUPlugInFactory<PassThroughUnit>::Create));
    InputSource source;
    connectCallback(unit, source);
    Notifications notifications;
    ASSERT_EQ(AudioUnitAddRenderNotify(unit, &Notifications::render, &notifications), noErr);
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    Output output(true, 16);
    ASSERT_EQ(render(unit, 0, 16, output.list()), noErr);
    ASSERT_EQ(notifications.flags.size(), 2u);
    // The first entry carries the pre-render flag; the second carries the post-render flag without
    // the error bit.
    EXPECT_NE(notifications.flags[0] & kAudioUnitRenderAction_PreRender, 0u);
    EXPECT_NE(notifications.flags[1] & kAudioUnitRenderAction_PostRender, 0u);
    EXPECT_EQ(notifications.flags[1] & kAudioUnitRenderAction_PostRenderError, 0u);
    // A failed render is announced as such.
    const AURenderCallbackStruct none{nullptr, nullptr};
    ASSERT_EQ(setProperty(unit.unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, none),
              noErr);
    // Clearing the callback makes the render fail. The notifications still come as a pair, and the
    // post-render one carries the error bit.
    EXPECT_EQ(render(unit, 16, 16, output.list()), kAudioUnitErr_NoConnection);
    ASSERT_EQ(notifications.flags.size(), 4u);
    EXPECT_NE(notifications.flags[3] & kAudioUnitRenderAction_PostRenderError, 0u);
    ASSERT_EQ(AudioUnitRemoveRenderNotify(unit, &Notifications::render, &notifications), noErr);
    // Its status is not checked; the test only needs to see that no notifications arrive after
    // removal.
    render(unit, 32, 16, output.list());
    EXPECT_EQ(notifications.flags.size(), 4u);
}

TEST(Render, ArgumentsAreChecked) {
    UnitHandle unit(registerV2(&AUPlugInFactory<PassThroughUnit>::Create));
    InputSource source;
    connectCallback(unit, source);
    Output output(true, 2048);
    // Rendering before initialization is refused.
    EXPECT_EQ(render(unit, 0, 64, output.list()), kAudioUnitErr_Uninitialized);
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);

    // LOG_PERROR makes syslog copy its messages to stderr, which gtest captures so the logged
    // limit can be checked.
    openlog("sdk_audiounit", LOG_PERROR, LOG_USER);
    testing::internal::CaptureStderr();
    // 1157 is one frame above the maximum named in the log. 1156 is accepted because the output
    // holds 2048 frames.
    EXPECT_EQ(render(unit, 0, 1157, output.list()), kAudioUnitErr_TooManyFramesToProcess);
    const std::string log = testing::internal::GetCapturedStderr();
    closelog();
    EXPECT_NE(
        log.find("kAudioUnitErr_TooManyFramesToProcess : inFramesToProcess=1157, mMaxFramesPerSlice=1156"),
        std::string::npos)
        << log;
    EXPECT_EQ(render(unit, 0, 1156, output.list()), noErr);

    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp timeStamp{};
    // A null timestamp or a null buffer list is a parameter error, and bus 3 does not exist.
    EXPECT_EQ(AudioUnitRender(unit, &flags, nullptr, 0, 64, output.list()), kAudio_ParamError);
    EXPECT_EQ(AudioUnitRender(unit, &flags, &timeStamp, 0, 64, nullptr), kAudio_ParamError);
    EXPECT_EQ(AudioUnitRender(unit, &flags, &timeStamp, 3, 64, output.list()), kAudioUnitErr_InvalidElement);
    // The host's buffers must hold the block, and match the bus.
    Output small(true, 32);
    // A 32-frame buffer for a 64-frame render is refused, and so is a single buffer where the bus
    // has two.
    EXPECT_EQ(render(unit, 0, 64, small.list()), kAudio_ParamError);
    Output mono(true, 64);
    mono.mNumberBuffers = 1;
    EXPECT_EQ(render(unit, 0, 64, mono.list()), kAudio_ParamError);
    // So must the buffers an input source hands back.
    source.bufferFrames = 16;
    // The source hands back 16 frames for a 64-frame request.
    EXPECT_EQ(render(unit, 0, 64, output.list()), kAudio_ParamError);
}
