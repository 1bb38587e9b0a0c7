#pragma once

#include <cstring>

#include "audiounit/ProductUnit.h"
#include "corefoundation/CFTestHelpers.h"
#include "sdk/audiounit/AudioUnit.h"

// A two-channel buffer list whose buffers the unit provides.
struct StereoBufferList {
    UInt32 mNumberBuffers = 2;
    AudioBuffer mBuffers[2] = {{1, 0, nullptr}, {1, 0, nullptr}};
    AudioBufferList* get() { return reinterpret_cast<AudioBufferList*>(this); }
};

// A host's input: silence. The unit renders only with its main input connected.
inline OSStatus silentInput(void*, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*, UInt32,
                            UInt32 frames, AudioBufferList* data) {
    for (UInt32 i = 0; i < data->mNumberBuffers; ++i)
        std::memset(data->mBuffers[i].mData, 0, frames * sizeof(float));
    *flags |= kAudioUnitRenderAction_OutputIsSilence;
    return noErr;
}

inline void connectSilentInput(AudioUnit unit) {
    const AURenderCallbackStruct callback{silentInput, nullptr};
    EXPECT_EQ(setProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, callback),
              noErr);
}
