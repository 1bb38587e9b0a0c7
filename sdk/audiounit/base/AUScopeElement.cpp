/*
 * Keeps per-element parameter values, names, stream formats, buffers and input wiring. An element
 * stores parameters either in a fixed array of atomics, with ids 0 to count minus 1, or in a keyed
 * list that grows when an id is first set; switching to indexed discards the keyed values. IO
 * elements keep their buffers matched to the current format. Input elements pull a block from a
 * connection or a callback and check what came back. Scopes grow by asking the unit to create each
 * new element.
 */
#include "sdk/audiounit/base/AUScopeElement.h"

#include <algorithm>

#include "sdk/audiounit/base/AUBase.h"

// The element owns one reference to its name, taken in SetName.
AUElement::~AUElement() {
    if (mName != nullptr) CFRelease(mName);
}

void AUElement::UseIndexedParameters(UInt32 count) {
    mIndexed = true;
    mIndexedCount = count;
    // At least one slot is allocated, so the array is never null. With a count of 0, every id is
    // still rejected by the range checks.
    mIndexedValues.reset(new std::atomic<AudioUnitParameterValue>[count > 0 ? count : 1]);
    for (UInt32 i = 0; i < count; ++i)
        mIndexedValues[i].store(0.0f, std::memory_order_relaxed);
    // Keyed values are dropped, so GetNumberOfParameters now reports the indexed count.
    mKeyedValues.clear();
}

UInt32 AUElement::GetNumberOfParameters() const {
    return mIndexed ? mIndexedCount : static_cast<UInt32>(mKeyedValues.size());
}

// The caller must supply room for GetNumberOfParameters entries. In indexed mode the list is
// simply 0 to count minus 1.
void AUElement::GetParameterList(AudioUnitParameterID* outList) const {
    if (outList == nullptr) return;
    if (mIndexed) {
        for (UInt32 i = 0; i < mIndexedCount; ++i)
            outList[i] = i;
    } else {
        for (size_t i = 0; i < mKeyedValues.size(); ++i)
            outList[i] = mKeyedValues[i].first;
    }
}

OSStatus AUElement::GetParameter(AudioUnitParameterID id, AudioUnitParameterValue& outValue) const {
    if (mIndexed) {
        if (id >= mIndexedCount) return kAudioUnitErr_InvalidParameter;
        outValue = mIndexedValues[id].load(std::memory_order_relaxed);
        return noErr;
    }
    // A linear search over ids in the order they were first set.
    for (const auto& [key, value] : mKeyedValues) {
        if (key == id) {
            outValue = value;
            return noErr;
        }
    }
    return kAudioUnitErr_InvalidParameter;
}

OSStatus AUElement::SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value) {
    if (mIndexed) {
        if (id >= mIndexedCount) return kAudioUnitErr_InvalidParameter;
        mIndexedValues[id].store(value, std::memory_order_relaxed);
        return noErr;
    }
    for (auto& entry : mKeyedValues) {
        if (entry.first == id) {
            entry.second = value;
            return noErr;
        }
    }
    // An unknown id is appended, so in keyed mode SetParameter always succeeds.
    mKeyedValues.emplace_back(id, value);
    return noErr;
}

void AUElement::SetName(CFStringRef name) {
    // Retaining before releasing keeps the name alive when the same string is set again.
    if (name != nullptr) CFRetain(name);
    if (mName != nullptr) CFRelease(mName);
    mName = name;
}

AUIOElement::AUIOElement(AUBase& audioUnit) : AUElement(audioUnit), mStreamFormat(DefaultStreamFormat()) {}

// 44.1 kHz stereo 32-bit float, non-interleaved, so one frame in one buffer is a single 4-byte
// sample.
AudioStreamBasicDescription AUIOElement::DefaultStreamFormat() {
    AudioStreamBasicDescription format{};
    format.mSampleRate = 44100.0;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
    format.mBytesPerPacket = 4;
    format.mFramesPerPacket = 1;
    format.mBytesPerFrame = 4;
    format.mChannelsPerFrame = 2;
    format.mBitsPerChannel = 32;
    return format;
}

OSStatus AUIOElement::SetStreamFormat(const AudioStreamBasicDescription& format) {
    // Both are read before the format changes, so the new buffers keep the same frame count.
    const bool hadBuffer = IsBufferAllocated();
    const UInt32 frames = GetAllocatedFrames();
    mStreamFormat = format;
    // Buffers follow the format they serve.
    if (hadBuffer) return AllocateBuffer(frames);
    return noErr;
}

OSStatus AUIOElement::AllocateBuffer(UInt32 frames) {
    const UInt32 bytesPerFrame = mStreamFormat.mBytesPerFrame;
    // Interleaved formats put all channels in each buffer; non-interleaved ones hold one channel
    // per buffer.
    const UInt32 channelsPerBuffer = IsInterleaved() ? NumberChannels() : 1;
    return mIOBuffer.Allocate(NumberBuffers(), channelsPerBuffer, bytesPerFrame, frames);
}

Float32* AUIOElement::GetChannelData(UInt32 channel) {
    // Only non-interleaved formats give per-channel pointers; an interleaved format, a missing
    // list or a channel past the buffer count gives nullptr.
    if (IsInterleaved() || !mIOBuffer.HasList()) return nullptr;
    AudioBufferList& list = GetBufferList();
    if (channel >= list.mNumberBuffers) return nullptr;
    return static_cast<Float32*>(list.mBuffers[channel].mData);
}

void AUInputElement::SetConnection(const AudioUnitConnection& connection) {
    mConnection = connection;
    mInputProc = {};
    // Connection and callback exclude each other; a null source unit leaves the input with no
    // source.
    mInputType = connection.sourceAudioUnit != nullptr ? kFromConnection : kNoInput;
}

void AUInputElement::SetInputCallback(AURenderCallback proc, void* refCon) {
    mInputProc = {proc, refCon};
    mConnection = {};
    mInputType = proc != nullptr ? kFromCallback : kNoInput;
}

void AUInputElement::Disconnect() {
    mConnection = {};
    mInputProc = {};
    mInputType = kNoInput;
}

OSStatus AUInputElement::PullInput(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& timeStamp,
                                   AudioUnitElement element, UInt32 nFrames) {
    // The element must be connected, have buffers, and have room for the block before anything is
    // pulled.
    if (!IsActive()) return kAudioUnitErr_NoConnection;
    if (!IsBufferAllocated()) return kAudioUnitErr_Uninitialized;
    if (nFrames > GetAllocatedFrames()) return kAudioUnitErr_TooManyFramesToProcess;
    AudioBufferList& list = PrepareBuffer(nFrames);
    const UInt32 buffers = list.mNumberBuffers;
    const OSStatus status = mInputType == kFromCallback
                                ? mInputProc.inputProc(mInputProc.inputProcRefCon, &ioActionFlags, &timeStamp,
                                                       element, nFrames, &list)
                                : AudioUnitRender(mConnection.sourceAudioUnit, &ioActionFlags, &timeStamp,
                                                  mConnection.sourceOutputNumber, nFrames, &list);
    if (status != noErr) return status;
    // The source may hand back buffers of its own; they must still hold the whole block.
    const UInt64 needed = static_cast<UInt64>(nFrames) * mStreamFormat.mBytesPerFrame;
    // The source must return as many buffers as were prepared, each non-null and large enough.
    if (list.mNumberBuffers != buffers) return kAudio_ParamError;
    for (UInt32 i = 0; i < buffers; ++i)
        if (list.mBuffers[i].mData == nullptr || list.mBuffers[i].mDataByteSize < needed)
            return kAudio_ParamError;
    return noErr;
}

// CreateElement makes input and output elements of the IO kinds.
AUIOElement* AUScope::GetIOElement(UInt32 index) const {
    // Only input and output scopes hold IO elements; other scopes give nullptr.
    if (mScope != kAudioUnitScope_Input && mScope != kAudioUnitScope_Output) return nullptr;
    return static_cast<AUIOElement*>(GetElement(index));
}

void AUScope::SetNumberOfElements(UInt32 count) {
    // Shrinking drops trailing elements. Growing asks the unit for each new element with its
    // position as its index, so index and position stay equal.
    if (count < mElements.size()) {
        mElements.resize(count);
        return;
    }
    mElements.reserve(count);
    while (mElements.size() < count)
        mElements.push_back(mUnit->CreateElement(mScope, static_cast<AudioUnitElement>(mElements.size())));
}
