#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstmidilearn.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/vst/vstsinglecomponenteffect.h"

class TQEffectInterface;
class TQEffectRunner;
class VST3HostInterface;
class VST3View;

// The VST3 plug-in: one audio effect class whose component and controller are one object (the
// effect holds every value, so there is nothing to keep in step). Main input and output mono or
// stereo, the key as an auxiliary input bus, a MIDI input for the controller mapping. Parameters
// are the effect's, by its identifiers; then its meters and clip light, read-only; then the program
// (the factory presets).
//
// Threads: process() is the render thread and neither allocates nor waits; everything else is the
// host's main thread, never concurrent with process() where the format says so (set-up, state,
// activation), otherwise through the effect's atomics.
// The SDK's interfaces have no virtual destructors: objects are released through their reference
// counts, which delete them as what they are.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class VST3Effect : public Steinberg::Vst::SingleComponentEffect,
                   public Steinberg::Vst::IMidiMapping,
                   public Steinberg::Vst::IMidiLearn {
public:
    static const Steinberg::FUID kClassID;
    // The largest block processed at once; longer host blocks are processed in pieces.
    static constexpr int32_t kMaxBlock = 8192;
    static constexpr double kMinSampleRate = 8000.0;
    static constexpr double kMaxSampleRate = 768000.0;

    static Steinberg::FUnknown* create(void* context);

    VST3Effect();
    ~VST3Effect() override;

    // IPluginBase
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    // IComponent
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type,
                                              Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                              Steinberg::TBool state) override;
    // IAudioProcessor
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    // IEditController
    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::TChar* string,
                                                        Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API
    normalizedParamToPlain(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API
    plainParamToNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue plainValue) override;
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                     Steinberg::Vst::ParamValue value) override;
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
    // IMidiMapping
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex,
                                                              Steinberg::int16 channel,
                                                              Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                              Steinberg::Vst::ParamID& id) override;
    // IMidiLearn
    Steinberg::tresult PLUGIN_API onLiveMIDIControllerInput(Steinberg::int32 busIndex,
                                                            Steinberg::int16 channel,
                                                            Steinberg::Vst::CtrlNumber midiCC) override;

    OBJ_METHODS(VST3Effect, SingleComponentEffect)
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    REFCOUNT_METHODS(SingleComponentEffect)

    // For the view. Main thread.
    TQEffectInterface* effect() const;
    VST3HostInterface* hostInterface() const { return hostInterface_.get(); }
    Steinberg::FUnknown* hostContext() const { return hostContext_; }
    // The host's id of effect parameter `index` and its value in host terms (the bypass runs the
    // other way round: the host's 1 is the effect's "Out").
    Steinberg::Vst::ParamID parameterID(int32_t index) const;
    double toHostValue(int32_t index, double effectValue) const;
    // The host heard of the effect's own changes (bank, undo, learnt controllers): it reads
    // the values again; and of a new latency.
    void announceEffectChanges();
    void announceLatencyChange();
    // How often the host context's run loop, where it offers one, looks for changes (milliseconds).
    static constexpr Steinberg::uint64 kAnnounceInterval = 100;

private:
    class AnnounceTimer;
    void startAnnounceTimer();
    void stopAnnounceTimer();
    enum class Kind { None, Parameter, Meter, Light, Program };
    struct Slot {
        Kind kind = Kind::None;
        int32_t index = 0;
    };
    Slot slotOf(Steinberg::Vst::ParamID id) const;
    double toEffectValue(int32_t index, double hostValue) const;
    bool loadProgram(int32_t program);
    std::string programName(int32_t program) const;
    bool prepare();
    int32_t mainChannels() const { return mainInputChannels_; }
    void applyParameterChanges(Steinberg::Vst::IParameterChanges* changes);
    void readEvents(Steinberg::Vst::IEventList* events);
    void followContext(const Steinberg::Vst::ProcessContext* context);
    void writeOutputParameters(Steinberg::Vst::IParameterChanges* changes);
    bool processPiece(const Steinberg::Vst::ProcessData& data, int32_t offset, int32_t frames, bool silent);
    double meterValue(int32_t meter) const;
    double lightValue() const;

    std::unique_ptr<TQEffectRunner> runner_;
    std::unique_ptr<VST3HostInterface> hostInterface_;
    Steinberg::FUnknown* hostContext_ = nullptr;
    int32_t parameters_ = 0;
    int32_t meters_ = 0;
    int32_t programs_ = 0;
    int32_t bypassIndex_ = -1;
    std::vector<Steinberg::Vst::ParamID> ids_;
    std::atomic<int32_t> currentProgram_{0};
    int32_t announcedLatency_ = 0; // main thread
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> announceRunLoop_;
    Steinberg::IPtr<Steinberg::Linux::ITimerHandler> announceTimer_; // an AnnounceTimer

    // The bus layout as the host chose it; fixed while active.
    int32_t mainInputChannels_ = 2;
    int32_t outputChannels_ = 2;
    bool keyActive_ = false;
    int32_t blockSize_ = 1024;
    double sampleRate_ = 44100.0;

    // Work buffers, blockSize_ floats each: the effect's outputs and silence for missing inputs.
    std::vector<std::vector<float>> work_;
    std::vector<float> silence_;
    std::vector<float*> inputPointers_;
    std::vector<float*> outputPointers_;
};
#pragma GCC diagnostic pop

// Where the bundle's resources are: <bundle>/Contents/Resources beside the binary's folder.
std::string VST3ResourceFolder();
