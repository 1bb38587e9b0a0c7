#pragma once

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "sdk/audiounit/AudioUnitProperties.h"
#include "sdk/audiounit/base/AUBufferList.h"

class AUBase;

// One element (bus) of a scope: its parameters and its name.
class AUElement {
public:
    explicit AUElement(AUBase& audioUnit) : mAudioUnit(audioUnit) {}
    virtual ~AUElement();
    AUElement(const AUElement&) = delete;
    AUElement& operator=(const AUElement&) = delete;

    AUBase& GetAudioUnit() const { return mAudioUnit; }

    // Indexed storage: ids 0 to count - 1, each a single word readable on the render thread.
    // Without it, parameters are kept by id as they are first set.
    void UseIndexedParameters(UInt32 count);
    bool UsesIndexedParameters() const { return mIndexed; }
    UInt32 GetNumberOfParameters() const;
    // Room for GetNumberOfParameters ids.
    void GetParameterList(AudioUnitParameterID* outList) const;
    // kAudioUnitErr_InvalidParameter for an id the element does not hold.
    OSStatus GetParameter(AudioUnitParameterID id, AudioUnitParameterValue& outValue) const;
    OSStatus SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value);

    // Not retained on get; SetName retains the new name and releases the old one.
    CFStringRef GetName() const { return mName; }
    void SetName(CFStringRef name);

private:
    AUBase& mAudioUnit;
    bool mIndexed = false;
    UInt32 mIndexedCount = 0;
    std::unique_ptr<std::atomic<AudioUnitParameterValue>[]> mIndexedValues;
    std::vector<std::pair<AudioUnitParameterID, AudioUnitParameterValue>> mKeyedValues;
    CFStringRef mName = nullptr;
};

// An input or output element: stream format and buffers.
class AUIOElement : public AUElement {
public:
    explicit AUIOElement(AUBase& audioUnit);

    const AudioStreamBasicDescription& GetStreamFormat() const { return mStreamFormat; }
    virtual OSStatus SetStreamFormat(const AudioStreamBasicDescription& format);
    UInt32 NumberChannels() const { return mStreamFormat.mChannelsPerFrame; }
    bool IsInterleaved() const {
        return (mStreamFormat.mFormatFlags & kAudioFormatFlagIsNonInterleaved) == 0;
    }
    // Buffers in a list of this format: one per channel, or one when interleaved.
    UInt32 NumberBuffers() const { return IsInterleaved() ? 1 : NumberChannels(); }

    // Buffers for `frames` frames of the current format.
    OSStatus AllocateBuffer(UInt32 frames);
    void DeallocateBuffer() { mIOBuffer.Deallocate(); }
    bool IsBufferAllocated() const { return mIOBuffer.IsAllocated(); }
    UInt32 GetAllocatedFrames() const { return mIOBuffer.GetAllocatedFrames(); }

    AudioBufferList& PrepareBuffer(UInt32 nFrames) { return mIOBuffer.PrepareBuffer(nFrames); }
    AudioBufferList& PrepareNullBuffer(UInt32 nFrames) { return mIOBuffer.PrepareNullBuffer(nFrames); }
    AudioBufferList& GetBufferList() { return mIOBuffer.GetBufferList(); }
    // Points the element at buffers owned elsewhere; kAudio_ParamError when they are more
    // than the element has room for.
    OSStatus SetBufferList(const AudioBufferList& list) { return mIOBuffer.SetBufferList(list); }
    // The current data of a channel of a non-interleaved element; null otherwise.
    Float32* GetChannelData(UInt32 channel);

    // 44100 Hz, 32-bit float, non-interleaved, two channels.
    static AudioStreamBasicDescription DefaultStreamFormat();

protected:
    AudioStreamBasicDescription mStreamFormat;
    AUBufferList mIOBuffer;
};

// An input bus: where its audio comes from (another unit's output or the host's callback).
class AUInputElement : public AUIOElement {
public:
    explicit AUInputElement(AUBase& audioUnit) : AUIOElement(audioUnit) {}

    void SetConnection(const AudioUnitConnection& connection);
    void SetInputCallback(AURenderCallback proc, void* refCon);
    void Disconnect();
    // Connected: a connection or a callback exists.
    bool IsActive() const { return mInputType != kNoInput; }
    bool IsCallback() const { return mInputType == kFromCallback; }
    const AudioUnitConnection& GetConnection() const { return mConnection; }

    // Fills this element's buffers with nFrames of input for the time stamp. Render thread.
    OSStatus PullInput(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& timeStamp,
                       AudioUnitElement element, UInt32 nFrames);

private:
    enum InputType { kNoInput, kFromConnection, kFromCallback };
    InputType mInputType = kNoInput;
    AudioUnitConnection mConnection{};
    AURenderCallbackStruct mInputProc{};
};

class AUOutputElement : public AUIOElement {
public:
    explicit AUOutputElement(AUBase& audioUnit) : AUIOElement(audioUnit) {}
};

// The elements of one scope.
class AUScope {
public:
    AUScope() = default;
    AUScope(const AUScope&) = delete;
    AUScope& operator=(const AUScope&) = delete;

    void Initialize(AUBase* unit, AudioUnitScope scope) {
        mUnit = unit;
        mScope = scope;
    }
    AudioUnitScope GetScope() const { return mScope; }
    UInt32 GetNumberOfElements() const { return static_cast<UInt32>(mElements.size()); }
    AUElement* GetElement(UInt32 index) const {
        return index < mElements.size() ? mElements[index].get() : nullptr;
    }
    AUIOElement* GetIOElement(UInt32 index) const;
    // Creates or destroys elements through the unit's CreateElement.
    void SetNumberOfElements(UInt32 count);

private:
    AUBase* mUnit = nullptr;
    AudioUnitScope mScope = 0;
    std::vector<std::unique_ptr<AUElement>> mElements;
};
