#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "public.sdk/source/vst/hosting/parameterchanges.h"
#include "public.sdk/source/vst/hosting/processdata.h"

using Channels = std::vector<std::vector<float>>;

// The plug-in from the build tree's bundle as a host loads it, through the SDK's hosting classes:
// the module, its factory, one instance with its buses arranged, set up and processing.
class VST3Instance {
public:
    struct Setup {
        int32_t mainChannels = 2;
        int32_t outputChannels = 2;
        bool key = false;
        int32_t maxBlock = 512;
        double sampleRate = 48000.0;
        // The host context given to initialize; the SDK's host application when none.
        Steinberg::FUnknown* context = nullptr;
    };
    explicit VST3Instance(const Setup& setup);
    VST3Instance() : VST3Instance(Setup{}) {}
    ~VST3Instance();
    VST3Instance(const VST3Instance&) = delete;
    VST3Instance& operator=(const VST3Instance&) = delete;

    // Empty when everything up to processing went through; otherwise what did not.
    const std::string& failure() const { return failure_; }
    Steinberg::Vst::IComponent* component() const { return component_; }
    Steinberg::Vst::IAudioProcessor* processor() const { return processor_; }
    Steinberg::Vst::IEditController* controller() const { return controller_; }

    // The host's id of the plug-in's parameter `index` (in the controller's order).
    Steinberg::Vst::ParamID id(int32_t index) const;
    // Sent with the next process call, as the first point of its queue.
    void queue(Steinberg::Vst::ParamID id, double normalised);
    // Blocks of the given lengths in turn; inputs main then key, each whole signal.
    Channels render(const Channels& main, const Channels& key, const std::vector<int32_t>& blocks);
    // One call of `frames` frames of silence with the inputs flagged silent (or not).
    void processSilence(int32_t frames, bool flagged);

    // For the render-thread counts: the input buffers take the first frames of each channel, then
    // one process call of `frames` handles them and allocates nothing of the host's.
    void loadInputs(const Channels& main);
    void processLoaded(int32_t frames) { processOnce(frames); }
    void setEvents(Steinberg::Vst::IEventList* events) { data_.inputEvents = events; }
    void setPlaying(bool playing, double tempo);

    std::vector<uint8_t> state();
    Steinberg::tresult setState(const std::vector<uint8_t>& bytes);

    // Stops processing and deactivates, or the reverse.
    void suspend();
    void resume();

private:
    void processOnce(int32_t frames);

    Setup setup_;
    std::string failure_;
    Steinberg::Vst::HostApplication context_;
    Steinberg::Vst::IComponent* component_ = nullptr;
    Steinberg::Vst::IAudioProcessor* processor_ = nullptr;
    Steinberg::Vst::IEditController* controller_ = nullptr;
    Steinberg::Vst::HostProcessData data_;
    Steinberg::Vst::ParameterChanges changes_{64};
    Steinberg::Vst::ParameterChanges outputChanges_{64};
    Steinberg::Vst::ProcessContext context2_{};
};
