#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "sdk/audiounit/AudioUnitProperties.h"
#include "sdk/audiounit/base/AUScopeElement.h"
#include "sdk/audiounit/base/ComponentBase.h"
#include "sdk/corefoundation/CFPropertyList.h"

// The base of every audio unit: scopes and elements, formats, the global element's parameters,
// the standard properties and their listeners, host callbacks, the current preset, and the
// render entry. Subclasses override the virtual operations; the entry points call the
// Dispatch/Do operations.
class AUBase : public ComponentBase {
public:
    // Until the host sets another maximum.
    static constexpr UInt32 kDefaultMaxFramesPerSlice = 1156;
    // The largest maximum a host may set: buffers of that many frames can always be allocated.
    static constexpr UInt32 kMaxFramesPerSliceLimit = 1U << 18;
    // At most this many channels per element and buses per scope.
    static constexpr UInt32 kMaxChannelsPerElement = 64;
    static constexpr UInt32 kMaxElementsPerScope = 64;
    static constexpr size_t kMaxRenderNotifications = 16;

    AUBase(AudioComponentInstance inInstance, UInt32 numInputElements, UInt32 numOutputElements);
    ~AUBase() override;

    void PostConstructor() override { CreateElements(); }
    void PreDestructor() override { DoCleanup(); }

    // --- Entry operations -------------------------------------------------------------
    OSStatus DoInitialize();
    void DoCleanup();
    OSStatus DoReset(AudioUnitScope inScope, AudioUnitElement inElement) { return Reset(inScope, inElement); }
    OSStatus DispatchGetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, UInt32* outDataSize, Boolean* outWritable);
    OSStatus DispatchGetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                 void* outData, UInt32* ioDataSize);
    OSStatus DispatchSetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                 const void* inData, UInt32 inDataSize);
    OSStatus AddPropertyListener(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc,
                                 void* inRefCon);
    // With matchRefCon false every registration of the procedure for the property goes.
    OSStatus RemovePropertyListener(AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc,
                                    void* inRefCon, bool matchRefCon);
    OSStatus AddRenderNotification(AURenderCallback inProc, void* inRefCon);
    OSStatus RemoveRenderNotification(AURenderCallback inProc, void* inRefCon);
    OSStatus DispatchGetParameter(AudioUnitParameterID inID, AudioUnitScope inScope,
                                  AudioUnitElement inElement, AudioUnitParameterValue* outValue);
    OSStatus DispatchSetParameter(AudioUnitParameterID inID, AudioUnitScope inScope,
                                  AudioUnitElement inElement, AudioUnitParameterValue inValue,
                                  UInt32 inBufferOffsetInFrames);
    OSStatus DispatchScheduleParameters(const AudioUnitParameterEvent* inEvents, UInt32 inNumEvents);
    // The render entry: checks the arguments and the maximum frames, points the output element
    // at the host's buffers, runs the render notifications around RenderBus.
    OSStatus DoRender(AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* inTimeStamp,
                      UInt32 inBusNumber, UInt32 inNumberFrames, AudioBufferList* ioData);

    // --- Operations for subclasses ----------------------------------------------------
    virtual OSStatus Initialize() { return noErr; }
    virtual void Cleanup() {}
    virtual OSStatus Reset(AudioUnitScope, AudioUnitElement) { return noErr; }

    // Properties: the subclass answers first; kAudioUnitErr_InvalidProperty hands the request
    // to the standard properties of the base. The dispatcher checks sizes before GetProperty.
    virtual OSStatus GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, UInt32& outDataSize, bool& outWritable);
    virtual OSStatus GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                 void* outData);
    virtual OSStatus SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                 const void* inData, UInt32 inDataSize);

    virtual OSStatus GetParameter(AudioUnitParameterID inID, AudioUnitScope inScope,
                                  AudioUnitElement inElement, AudioUnitParameterValue& outValue);
    virtual OSStatus SetParameter(AudioUnitParameterID inID, AudioUnitScope inScope,
                                  AudioUnitElement inElement, AudioUnitParameterValue inValue,
                                  UInt32 inBufferOffsetInFrames);
    virtual OSStatus GetParameterInfo(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                      AudioUnitParameterInfo& outParameterInfo);
    // With a null destination only tells whether there are strings.
    virtual OSStatus GetParameterValueStrings(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                              CFArrayRef* outStrings);

    // Render thread. RenderBus renders output bus inBusNumber; the base renders bus 0 through
    // Render once per time stamp.
    virtual OSStatus RenderBus(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                               UInt32 inBusNumber, UInt32 inNumberFrames);
    virtual OSStatus Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                            UInt32 inNumberFrames);

    // Class info (state): the caller releases what SaveState gives.
    virtual OSStatus SaveState(CFPropertyListRef* outData);
    virtual OSStatus RestoreState(CFPropertyListRef inData);
    // Factory presets: an array of AUPreset pointers the caller releases; a null destination
    // asks whether there are any.
    virtual OSStatus GetPresets(CFArrayRef* outData) const;
    virtual OSStatus NewFactoryPresetSet(const AUPreset& inNewFactoryPreset);
    // A preset that is not a factory preset: becomes the current preset as it is.
    virtual OSStatus NewCustomPresetSet(const AUPreset& inNewCustomPreset);

    virtual Float64 GetLatency() { return 0.0; }
    virtual Float64 GetTailTime() { return 0.0; }
    virtual bool SupportsTail() { return false; }
    // The accepted (input, output) channel pairs; 0 and no list when any count goes.
    virtual UInt32 SupportedNumChannels(const AUChannelInfo** outInfo);
    virtual CFURLRef CopyIconLocation() { return nullptr; }

    virtual bool ValidFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                             const AudioStreamBasicDescription& inNewFormat);
    virtual bool StreamFormatWritable(AudioUnitScope, AudioUnitElement) { return !IsInitialized(); }
    virtual OSStatus ChangeStreamFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                                        const AudioStreamBasicDescription& inPrevFormat,
                                        const AudioStreamBasicDescription& inNewFormat);
    virtual bool BusCountWritable(AudioUnitScope) { return false; }
    virtual OSStatus ReallocateBuffers();
    // The dispatcher has checked 1 <= frames <= kMaxFramesPerSliceLimit.
    virtual OSStatus SetMaxFramesPerSlice(UInt32 nFrames);
    virtual std::unique_ptr<AUElement> CreateElement(AudioUnitScope inScope, AudioUnitElement inElement);

    // --- Helpers ------------------------------------------------------------------------
    bool IsInitialized() const { return mInitialized; }
    UInt32 GetMaxFramesPerSlice() const { return mMaxFramesPerSlice; }
    // Creates the elements of the constructor's counts; later calls do nothing.
    void CreateElements();
    void SetBusCount(AudioUnitScope inScope, UInt32 inCount);
    // Null for an unknown scope.
    AUScope* GetScope(AudioUnitScope inScope);
    // Null when missing.
    AUElement* GetElement(AudioUnitScope inScope, AudioUnitElement inElement);
    AUIOElement* GetIOElement(AudioUnitScope inScope, AudioUnitElement inElement);
    AUInputElement* GetInput(AudioUnitElement inElement);
    AUOutputElement* GetOutput(AudioUnitElement inElement);
    AUElement* Globals() { return mGlobalScope.GetElement(0); }
    // Calls the property listeners of the property on this thread.
    void PropertyChanged(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement);

    // Host callbacks; -50 when the host gave none.
    OSStatus CallHostBeatAndTempo(Float64* outCurrentBeat, Float64* outCurrentTempo) const;
    OSStatus CallHostMusicalTimeLocation(UInt32* outDeltaSampleOffsetToNextBeat, Float32* outTimeSigNumerator,
                                         UInt32* outTimeSigDenominator,
                                         Float64* outCurrentMeasureDownBeat) const;
    OSStatus CallHostTransportState(Boolean* outIsPlaying, Boolean* outTransportStateChanged,
                                    Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                                    Float64* outCycleStartBeat, Float64* outCycleEndBeat) const;

    // The current preset; the name is not retained for the caller.
    AUPreset GetCurrentPreset() const { return mCurrentPreset; }
    // Makes the preset current, retaining its name (a missing name reads "Untitled").
    OSStatus SetAFactoryPresetAsCurrent(const AUPreset& inPreset);

    // The sample time of the last rendered block; -1 when none (after a reset).
    Float64 GetLastRenderSampleTime() const { return mLastRenderSampleTime.load(std::memory_order_relaxed); }
    void SetLastRenderSampleTime(Float64 sampleTime) {
        mLastRenderSampleTime.store(sampleTime, std::memory_order_relaxed);
    }

private:
    OSStatus StandardGetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, UInt32& outDataSize, bool& outWritable);
    OSStatus StandardGetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                 void* outData);
    OSStatus StandardSetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                                 const void* inData, UInt32 inDataSize);
    OSStatus SetFormatOfElement(AudioUnitScope inScope, AudioUnitElement inElement,
                                const AudioStreamBasicDescription& inNewFormat);
    void DeallocateIOBuffers();
    void RunRenderNotifications(AudioUnitRenderActionFlags flags, const AudioTimeStamp& timeStamp, UInt32 bus,
                                UInt32 frames, AudioBufferList* data);

    struct PropertyListener {
        AudioUnitPropertyID id;
        AudioUnitPropertyListenerProc proc;
        void* refCon;
    };
    struct RenderNotification {
        std::atomic<AURenderCallback> proc{nullptr};
        std::atomic<void*> refCon{nullptr};
    };

    bool mElementsCreated = false;
    bool mInitialized = false;
    UInt32 mInitialNumInputs;
    UInt32 mInitialNumOutputs;
    UInt32 mMaxFramesPerSlice = kDefaultMaxFramesPerSlice;
    // Reset on the main thread, advanced on the render thread.
    std::atomic<Float64> mLastRenderSampleTime{-1.0};
    AUScope mGlobalScope;
    AUScope mInputScope;
    AUScope mOutputScope;
    std::recursive_mutex mPropertyListenerLock;
    std::vector<PropertyListener> mPropertyListeners;
    std::mutex mRenderNotificationLock;
    std::array<RenderNotification, kMaxRenderNotifications> mRenderNotifications;
    HostCallbackInfo mHostCallbackInfo{};
    AUPreset mCurrentPreset{-1, nullptr};
};
