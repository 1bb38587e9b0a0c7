#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "adapters/audiounit/AUAdapterCloseViewCallbacks.h"
#include "adapters/audiounit/AUAdapterPrivateProperties.h"
#include "framework/effect/TQDefaultHostInterface.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/platform/TQMutex.h"
#include "framework/runner/TQEffectRunner.h"
#include "sdk/audiounit/base/AUMIDIEffectBase.h"
#include "sdk/corefoundation/CFRunLoop.h"

class AUAdapterHostInterface;
class TQDSPFloatHost;
class TQEditorInterface;
struct AUAdapterTimerContext;

// The one object through which an Audio Unit host reaches the effect: every parameter,
// property, format, preset and MIDI request is answered through the effect's interface.
class AUAdapter : public AUMIDIEffectBase {
public:
    // Private properties (AUAdapterPrivateProperties.h): the adapter object itself, for the editor
    // view of this bundle; each gain stage's applied gain; the plug-in information report.
    static constexpr AudioUnitPropertyID kAdapterObjectProperty = kAUAdapterObjectProperty;
    static constexpr AudioUnitPropertyID kStageGainsProperty = kAUAdapterStageGainsProperty;
    static constexpr AudioUnitPropertyID kInfoReportProperty = kAUAdapterInfoReportProperty;
    static constexpr int32_t kMaxChannelsPerBus = 8;
    static constexpr int32_t kMaxBusBuffers = 256;
    static constexpr double kTimerInterval = 0.04;

    explicit AUAdapter(AudioComponentInstance inInstance);
    ~AUAdapter() override;

    // Base class operations, in the order of the base classes.
    OSStatus Version() override;
    OSStatus Initialize() override;
    void Cleanup() override;
    OSStatus Reset(AudioUnitScope inScope, AudioUnitElement inElement) override;
    OSStatus GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                             UInt32& outDataSize, bool& outWritable) override;
    OSStatus GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                         void* outData) override;
    OSStatus SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                         const void* inData, UInt32 inDataSize) override;
    OSStatus GetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                          AudioUnitParameterValue& outValue) override;
    OSStatus SetParameter(AudioUnitParameterID inID, AudioUnitScope inScope, AudioUnitElement inElement,
                          AudioUnitParameterValue inValue, UInt32 inBufferOffsetInFrames) override;
    OSStatus RenderBus(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                       UInt32 inBusNumber, UInt32 inNumberFrames) override;
    OSStatus Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& inTimeStamp,
                    UInt32 inNumberFrames) override;
    OSStatus GetParameterInfo(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                              AudioUnitParameterInfo& outParameterInfo) override;
    OSStatus GetParameterValueStrings(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                      CFArrayRef* outStrings) override;
    Float64 GetLatency() override;
    Float64 GetTailTime() override { return 0.0; }
    bool SupportsTail() override { return true; }
    UInt32 SupportedNumChannels(const AUChannelInfo** outInfo) override;
    OSStatus ChangeStreamFormat(AudioUnitScope inScope, AudioUnitElement inElement,
                                const AudioStreamBasicDescription& inPrevFormat,
                                const AudioStreamBasicDescription& inNewFormat) override;
    OSStatus ReallocateBuffers() override;
    OSStatus SetMaxFramesPerSlice(UInt32 nFrames) override;
    bool IsBypassEffect() override;
    void SetBypassEffect(bool inFlag) override;
    OSStatus SaveState(CFPropertyListRef* outData) override;
    OSStatus RestoreState(CFPropertyListRef inData) override;
    OSStatus GetPresets(CFArrayRef* outData) const override;
    OSStatus NewFactoryPresetSet(const AUPreset& inNewFactoryPreset) override;

    // The adapter's own operations.
    // Every 0.04 s on the main run loop: host time polling and the effect's idle notification.
    virtual void timerFired();
    // A new editor from the effect; the caller owns it.
    virtual TQEditorInterface* createEditor();
    // Writes the factory presets and the default state as preset files where missing.
    virtual void writeFactoryPresetFiles();
    // True when a render call arrived since the timer last looked (and takes note of it).
    virtual bool renderTimeAdvanced();

    // For the host interfaces and the editor view.
    TQEffectInterface* getEffect() const { return effect_; }
    TQEffectInterface* getDisplayEffect() const { return displayEffect_.get(); }
    TQDSPFloatHost* getDSPHost() const { return runner_->dspHost(); }
    TQEffectRunner* getRunner() const { return runner_.get(); }
    AUAdapterHostInterface* getHostInterface() const { return hostInterface_.get(); }
    int32_t getNumParameters() const { return numParameters_; }
    int32_t getNumMeters() const { return numMeters_; }
    // Not retained; null until the host named itself.
    CFStringRef getHostName() const { return hostName_; }
    UInt32 getHostVersion() const { return hostVersion_; }
    int32_t getLastHostSetParameter() const { return lastHostSetParameter_.load(); }
    // One per editor view, keyed by the view; each called once if the adapter goes while its
    // view is open. A view replaces or clears only its own.
    void setCloseViewCallback(const void* view, std::function<void()> callback) {
        closeViewCallbacks_.install(view, std::move(callback));
    }
    void clearCloseViewCallback(const void* view) { closeViewCallbacks_.remove(view); }
    bool hasCloseViewCallback(const void* view) const { return closeViewCallbacks_.contains(view); }
    // The effect changed a parameter without the host (bank switch, undo, preset load).
    void parameterChangedByEffect(int32_t index);
    bool isInTimer() const;

    // The value the host sees for a normalised value (step index for stepped parameters), and
    // back. Host values are clamped to the parameter's range first; NaN reads as 0.
    float toHostValue(int32_t index, float normalised);
    float fromHostValue(int32_t index, float hostValue);

protected:
    OSStatus HandleMIDIEvent(UInt8 inStatus, UInt8 inChannel, UInt8 inData1, UInt8 inData2,
                             UInt32 inStartFrame) override;

private:
    // Construction steps.
    void buildFactoryPresetList();
    void setUpBusesAndChannels();
    void setUpGeneratorBuses();
    void createDisplayEffectIfNeeded();
    void buildSupportedChannelList();
    void startTimer();
    void stopTimer();

    // The value text of parameter index for a normalised value (with its unit).
    void valueText(int32_t index, float normalised, char* buffer, int32_t maxLength);
    OSStatus getCocoaViewInfo(AudioUnitCocoaViewInfo& outInfo);
    AUAdapterStageGains stageGains() const;
    // Null when the text cannot be made.
    CFStringRef copyInfoReport() const;
    OSStatus setBypassProperty(const void* inData, UInt32 inDataSize);
    OSStatus setHostIdentifier(const void* inData, UInt32 inDataSize);
    void announceValueChange(int32_t index);
    OSStatus copyBusToOutput(UInt32 bus, UInt32 frames);
    void pollHostTime();
    void announceLatencyChange();
    void followHostTransport(bool treatFailureAsPlaying);
    // Output pointers of every bus for the effect; false when a buffer is missing.
    bool gatherBusOutputs(float** outputs, int32_t buses, int32_t stride) const;
    // The two halves of Render: the audio of one block from the host, then the effect on it.
    struct PulledInputs {
        const AudioBufferList* main = nullptr; // null: no main input (a generator)
        const AudioBufferList* key = nullptr;  // null: no key input
        bool silent = false;                   // every source said its audio is silent
    };
    OSStatus pullInputs(AudioUnitRenderActionFlags actionFlags, const AudioTimeStamp& timeStamp,
                        UInt32 frames, uint32_t features, PulledInputs& pulled);
    OSStatus processInputs(const PulledInputs& pulled, int32_t frames,
                           AudioUnitRenderActionFlags& actionFlags);
    // Channels per output bus in the bus buffers, and the buses rendered.
    int32_t busStride();
    int32_t renderedBusCount();

    // State and preset files.
    // The class-info dictionary for a state chunk; null when a part cannot be made.
    CFMutableDictionaryRef createClassInfo(const AudioComponentDescription& description, const uint8_t* chunk,
                                           int32_t size, CFStringRef name) const;
    // Fills the scratch buffer with the effect's state chunk; its size, or 0 when there is none.
    int32_t saveStateToScratch();
    // Fills the scratch buffer with a factory preset's chunk, and name (64 bytes) when given with its
    // name; the size, 0 when there is none, and -1 when it does not fit even in a grown buffer.
    int32_t factoryPresetToScratch(int32_t index, char* name = nullptr);

    // Factory preset records with their retained names.
    class PresetList {
    public:
        ~PresetList() { clear(); }
        void add(SInt32 number, CFStringRef retainedName) { presets_.push_back({number, retainedName}); }
        void clear();
        const std::vector<AUPreset>& get() const { return presets_; }

    private:
        std::vector<AUPreset> presets_;
    };

    AUAdapterCloseViewCallbacks closeViewCallbacks_;
    // The timer's (main thread); only its sample time is used.
    AudioTimeStamp timerTimeStamp_{};
    // The render thread's; its sample time reaches the timer through renderSampleTime_.
    AudioTimeStamp renderTimeStamp_{};
    std::atomic<Float64> renderSampleTime_{0.0};
    std::unique_ptr<AUAdapterHostInterface> hostInterface_;
    std::unique_ptr<TQDefaultHostInterface> displayHostInterface_;
    CFStringRef hostName_ = nullptr;
    UInt32 hostVersion_ = 0;
    // Owns the effect and its DSP host; effect_ is the runner's.
    std::unique_ptr<TQEffectRunner> runner_;
    TQEffectInterface* effect_ = nullptr;
    std::unique_ptr<TQEffectInterface> displayEffect_;
    // Held (never waited for) while a host write runs, naming the thread that writes: the effect's
    // echo of that write is not sent back. A write that finds it busy goes through unguarded.
    std::unique_ptr<TQMutex> parameterLock_;
    std::atomic<pthread_t> hostWriteThread_{};
    int32_t numFactoryPresets_ = 0;
    int32_t numParameters_ = 0;
    int32_t numMeters_ = 0;
    PresetList factoryPresets_;
    std::vector<uint8_t> scratch_;
    int32_t scratchCapacity_ = -1;
    int32_t inputChannelMap_[kMaxChannelsPerBus];
    int32_t outputChannelMap_[kMaxChannelsPerBus];
    std::unique_ptr<float[]> silence_;
    std::unique_ptr<float[]> spare_;
    int32_t allocatedFrames_ = -1;
    // Bus buffers allocated (each of allocatedFrames_ floats).
    int32_t allocatedBusBuffers_ = 0;
    std::atomic<int32_t> lastHostSetParameter_{-1};
    CFRunLoopTimerRef timer_ = nullptr;
    AUAdapterTimerContext* timerContext_ = nullptr;
    // The latency listeners were last told of (main thread).
    int32_t announcedLatency_ = 0;
    std::unique_ptr<float[]> busBuffers_[kMaxBusBuffers];

    // The (input, output) pairs the effect accepts, when it does not accept every square one.
    AUChannelInfo channelInfos_[64]{};
    UInt32 numChannelInfos_ = 0;
};
