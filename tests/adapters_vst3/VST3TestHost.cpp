/*
 * Hosts one instance of the built VST3 effect for tests through the SDK's hosting classes. The
 * constructor runs load, create, initialize, bus arrangement, processing setup, buffer preparation
 * and activation in that order. It stops at the first step that fails and names that step in
 * failure(). render, processSilence and processLoaded all end in processOnce. processOnce hands
 * the queued parameter changes and one shared process context to a single process call, then
 * clears the queue. State goes through a memory stream in both directions.
 */
#include "VST3TestHost.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/module.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Loaded once per process, as hosts keep a module loaded while instances live.
VST3::Hosting::Module::Ptr& module() {
    // The lambda runs once, on first use. The error text is dropped, and a null module makes every
    // constructor report that the module does not load.
    static VST3::Hosting::Module::Ptr loaded = [] {
        std::string error;
        return VST3::Hosting::Module::create(VMC_VST3_BUNDLE, error);
    }();
    return loaded;
}

SpeakerArrangement arrangement(int32_t channels) {
    // Any count other than 1 is given stereo.
    return channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
}

} // namespace

VST3Instance::VST3Instance(const Setup& setup) : setup_(setup) {
    if (module() == nullptr) {
        failure_ = "the module does not load";
        return;
    }
    const auto& factory = module()->getFactory();
    for (const auto& info : factory.classInfos()) {
        if (info.category() != kVstAudioEffectClass) continue;
        // The first audio-effect class that yields an IComponent is used; take() keeps its
        // reference in component_, and the destructor releases it.
        IPtr<IComponent> made = factory.createInstance<IComponent>(info.ID());
        if (made == nullptr) continue;
        component_ = made.take();
        break;
    }
    if (component_ == nullptr) {
        failure_ = "no audio effect class";
        return;
    }
    // A caller's context replaces the member host application, and only for initialize.
    FUnknown* context = setup.context != nullptr ? setup.context : static_cast<FUnknown*>(&context_);
    if (component_->initialize(context) != kResultOk) {
        failure_ = "initialize";
        return;
    }
    // Processor and controller are both asked of the component itself, so the controller must live
    // in the same object. Each query holds a reference that the destructor releases.
    component_->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor_));
    component_->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller_));
    if (processor_ == nullptr || controller_ == nullptr) {
        failure_ = "no processor or controller";
        return;
    }
    // The key input takes the main arrangement, so a key always has the main's channel count. Its
    // bus is activated only when the setup asks for a key.
    SpeakerArrangement inputs[2] = {arrangement(setup.mainChannels), arrangement(setup.mainChannels)};
    SpeakerArrangement outputs[1] = {arrangement(setup.outputChannels)};
    if (processor_->setBusArrangements(inputs, 2, outputs, 1) != kResultTrue) {
        failure_ = "setBusArrangements";
        return;
    }
    component_->activateBus(kAudio, kInput, 1, setup.key);
    // 32-bit realtime processing with blocks up to maxBlock. Every later block must stay within
    // that size, since the buffers are prepared for it.
    ProcessSetup processSetup{kRealtime, kSample32, setup.maxBlock, setup.sampleRate};
    if (processor_->setupProcessing(processSetup) != kResultOk) {
        failure_ = "setupProcessing";
        return;
    }
    if (!data_.prepare(*component_, setup.maxBlock, kSample32)) {
        failure_ = "buffers";
        return;
    }
    data_.inputParameterChanges = &changes_;
    data_.outputParameterChanges = &outputChanges_;
    // Playing in 4/4 at 120 beats per minute from musical time 0; every process call shares this
    // context through data_.processContext.
    context2_.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                      ProcessContext::kProjectTimeMusicValid;
    context2_.sampleRate = setup.sampleRate;
    context2_.tempo = 120.0;
    context2_.timeSigNumerator = 4;
    context2_.timeSigDenominator = 4;
    data_.processContext = &context2_;
    resume();
}

VST3Instance::~VST3Instance() {
    // Suspended only when construction went all the way, since earlier failures never activated
    // the component. terminate comes before the component's last release.
    if (processor_ != nullptr && failure_.empty()) suspend();
    data_.unprepare();
    if (controller_ != nullptr) controller_->release();
    if (processor_ != nullptr) processor_->release();
    if (component_ != nullptr) {
        component_->terminate();
        component_->release();
    }
}

void VST3Instance::suspend() {
    // Processing stops before deactivation here, and resume activates before processing starts.
    processor_->setProcessing(false);
    component_->setActive(false);
}

void VST3Instance::resume() {
    if (component_->setActive(true) != kResultOk) failure_ = "setActive";
    processor_->setProcessing(true);
}

ParamID VST3Instance::id(int32_t index) const {
    ParameterInfo info{};
    controller_->getParameterInfo(index, info);
    return info.id;
}

void VST3Instance::queue(ParamID id, double normalised) {
    int32 index = 0;
    // Each call adds a point at sample offset 0 to that id's queue. changes_ is emptied after the
    // next process call, so a value is sent only once.
    if (IParamValueQueue* q = changes_.addParameterData(id, index)) q->addPoint(0, normalised, index);
}

void VST3Instance::processOnce(int32_t frames) {
    data_.numSamples = frames;
    outputChanges_.clearQueue();
    processor_->process(data_);
    changes_.clearQueue();
    // Musical time advances by seconds times 2, e.g. 48000 frames at 48000 Hz add 2.0.
    context2_.projectTimeMusic += frames / setup_.sampleRate * 2.0;
}

Channels VST3Instance::render(const Channels& main, const Channels& key, const std::vector<int32_t>& blocks) {
    // The length comes from the first main channel; with no main channels nothing is processed and
    // every output is empty. blocks must not be empty, and main needs at least as many channels as
    // the main input bus.
    const size_t frames = main.empty() ? 0 : main[0].size();
    Channels out(static_cast<size_t>(setup_.outputChannels), std::vector<float>(frames));
    size_t done = 0;
    for (size_t b = 0; done < frames; ++b) {
        // Block lengths cycle, and the last one is cut to what remains.
        const auto count = std::min<size_t>(static_cast<size_t>(blocks[b % blocks.size()]), frames - done);
        for (int32 c = 0; c < data_.inputs[0].numChannels; ++c)
            std::memcpy(data_.inputs[0].channelBuffers32[c], main[static_cast<size_t>(c)].data() + done,
                        count * sizeof(float));
        // Key channels beyond those given are zeroed, so an empty key plays silence.
        for (int32 c = 0; c < data_.inputs[1].numChannels; ++c) {
            if (static_cast<size_t>(c) < key.size())
                std::memcpy(data_.inputs[1].channelBuffers32[c], key[static_cast<size_t>(c)].data() + done,
                            count * sizeof(float));
            else
                std::fill_n(data_.inputs[1].channelBuffers32[c], count, 0.0f);
        }
        data_.inputs[0].silenceFlags = data_.inputs[1].silenceFlags = 0;
        processOnce(static_cast<int32_t>(count));
        for (size_t c = 0; c < out.size(); ++c)
            std::memcpy(out[c].data() + done, data_.outputs[0].channelBuffers32[c], count * sizeof(float));
        done += count;
    }
    return out;
}

void VST3Instance::loadInputs(const Channels& main) {
    // Copies at most maxBlock frames per channel. Input channels beyond main's count keep what
    // they held, and the key bus buffers are not touched.
    for (int32 c = 0; c < data_.inputs[0].numChannels && static_cast<size_t>(c) < main.size(); ++c)
        std::memcpy(
            data_.inputs[0].channelBuffers32[c], main[static_cast<size_t>(c)].data(),
            std::min<size_t>(main[static_cast<size_t>(c)].size(), static_cast<size_t>(setup_.maxBlock)) *
                sizeof(float));
    data_.inputs[0].silenceFlags = data_.inputs[1].silenceFlags = 0;
}

void VST3Instance::setPlaying(bool playing, double tempo) {
    // Only the playing bit changes; the other context flags stay.
    context2_.state = playing ? (context2_.state | ProcessContext::kPlaying)
                              : (context2_.state & ~ProcessContext::kPlaying);
    context2_.tempo = tempo;
}

void VST3Instance::processSilence(int32_t frames, bool flagged) {
    for (int32 bus = 0; bus < 2; ++bus) {
        for (int32 c = 0; c < data_.inputs[bus].numChannels; ++c)
            std::fill_n(data_.inputs[bus].channelBuffers32[c], frames, 0.0f);
        // When flagged, one bit is set per channel, e.g. two channels give 0b11. The buffers are
        // zeroed either way.
        data_.inputs[bus].silenceFlags = flagged ? (uint64{1} << data_.inputs[bus].numChannels) - 1 : 0;
    }
    processOnce(frames);
}

std::vector<uint8_t> VST3Instance::state() {
    MemoryStream stream;
    // A refused getState gives an empty vector.
    if (component_->getState(&stream) != kResultOk) return {};
    return std::vector<uint8_t>(stream.getData(), stream.getData() + stream.getSize());
}

tresult VST3Instance::setState(const std::vector<uint8_t>& bytes) {
    // The stream is built over a non-const pointer, so the const input is copied first.
    std::vector<uint8_t> copy = bytes;
    MemoryStream stream(copy.data(), static_cast<TSize>(copy.size()));
    return component_->setState(&stream);
}
