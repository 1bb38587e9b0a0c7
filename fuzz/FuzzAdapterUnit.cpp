/*
 * Builds one adapter Audio Unit instance for the fuzz targets and renders blocks through it. The
 * component is registered in this process on first use; the constructor creates an instance, sets
 * one stereo non-interleaved float format on input and output, the block limit and an input
 * callback, then initialises it, aborting on any failure. render hands the unit two output
 * buffers, and the unit pulls its input through feed, which serves the fixed sine in input_.
 */
#include "FuzzAdapterUnit.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "adapters/audiounit/AUAdapter.h"
#include "sdk/audiounit/base/AUPlugInDispatch.h"
#include "sdk/corefoundation/CoreFoundation.h"

namespace {

AudioComponent registeredComponent() {
    // The function-local static registers the component on the first call only, so every instance
    // shares that one registration.
    static AudioComponent component = [] {
        AudioComponentDescription description{};
        description.componentType = 0x61756D66;         // 'aumf'
        description.componentSubType = 0x566C4D43;      // 'VlMC'
        description.componentManufacturer = 0x54717A6D; // 'Tqzm'
        return AudioComponentRegister(&description, CFSTR("Fuzz: Velmoran Mastering Compressor"), 0x10501,
                                      &AUPlugInFactory<AUAdapter>::Create);
    }();
    return component;
}

// Aborting instead of returning makes a failed setup or a bad sample show up to the fuzzer as a
// crash.
void require(bool condition) {
    if (!condition) std::abort();
}

} // namespace

FuzzAdapterUnit::FuzzAdapterUnit() {
    for (UInt32 n = 0; n < kMaxFrames; ++n)
        input_[n] = 0.25f * std::sin(0.05f * static_cast<float>(n));
    require(AudioComponentInstanceNew(registeredComponent(), &unit_) == noErr && unit_ != nullptr);
    AudioStreamBasicDescription format{};
    format.mSampleRate = 48000.0;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
    // Non-interleaved, so each buffer holds a single channel and one frame of it is one float.
    format.mBytesPerPacket = format.mBytesPerFrame = sizeof(float);
    format.mFramesPerPacket = 1;
    format.mChannelsPerFrame = 2;
    format.mBitsPerChannel = 32;
    for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
        require(AudioUnitSetProperty(unit_, kAudioUnitProperty_StreamFormat, scope, 0, &format,
                                     sizeof format) == noErr);
    UInt32 frames = kMaxFrames;
    // render clamps to this same kMaxFrames, so the unit is never asked for more frames than it
    // was prepared for.
    require(AudioUnitSetProperty(unit_, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                                 &frames, sizeof frames) == noErr);
    AURenderCallbackStruct callback{&FuzzAdapterUnit::feed, this};
    require(AudioUnitSetProperty(unit_, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0,
                                 &callback, sizeof callback) == noErr);
    require(AudioUnitInitialize(unit_) == noErr);
}

FuzzAdapterUnit::~FuzzAdapterUnit() {
    AudioUnitUninitialize(unit_);
    AudioComponentInstanceDispose(unit_);
}

OSStatus FuzzAdapterUnit::feed(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32,
                               UInt32 frames, AudioBufferList* data) {
    auto* self = static_cast<FuzzAdapterUnit*>(refCon);
    for (UInt32 b = 0; b < data->mNumberBuffers; ++b) {
        // A null mData means the caller supplies no buffer, so it is pointed at input_; otherwise
        // the sine is copied in. frames stays within input_ because render clamps it.
        if (data->mBuffers[b].mData == nullptr)
            data->mBuffers[b].mData = self->input_;
        else
            std::memcpy(data->mBuffers[b].mData, self->input_, frames * sizeof(float));
        data->mBuffers[b].mDataByteSize = frames * sizeof(float);
    }
    return noErr;
}

void FuzzAdapterUnit::render(UInt32 frames) {
    if (frames > kMaxFrames) frames = kMaxFrames;
    // AudioBufferList declares a single mBuffers entry, so the storage for two is sized as the
    // offset of mBuffers plus two AudioBuffer entries.
    alignas(
        AudioBufferList) unsigned char storage[offsetof(AudioBufferList, mBuffers) + 2 * sizeof(AudioBuffer)];
    auto* list = reinterpret_cast<AudioBufferList*>(storage);
    list->mNumberBuffers = 2;
    float* outputs[2] = {left_, right_};
    for (int c = 0; c < 2; ++c) {
        list->mBuffers[c].mNumberChannels = 1;
        list->mBuffers[c].mDataByteSize = frames * sizeof(float);
        list->mBuffers[c].mData = outputs[c];
    }
    AudioTimeStamp time{};
    time.mSampleTime = sampleTime_;
    time.mFlags = kAudioTimeStampSampleTimeValid;
    // Each call starts where the last ended: blocks of 64 get sample times 0, 64, 128.
    sampleTime_ += frames;
    AudioUnitRenderActionFlags flags = 0;
    require(AudioUnitRender(unit_, &flags, &time, 0, frames, list) == noErr);
    for (int c = 0; c < 2; ++c) {
        // mData is read back from the list because the unit may point it at its own memory instead
        // of left_ and right_.
        const auto* samples = static_cast<const float*>(list->mBuffers[c].mData);
        for (UInt32 n = 0; n < frames; ++n)
            require(std::isfinite(samples[n]));
    }
}
