/*
 * Builds a test rig around the product effect. The runner owns the effect and its DSP host, and a
 * runner host interface attached to the effect routes its notifications. Parameter, preset and
 * reset calls go to the effect, while audio goes straight into the DSP host's process, followed by
 * the block-processed notification. The accessors read DSP field memory word by word to inspect
 * internal state.
 */
#include "effectrig/EffectRig.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "framework/dsp/TQDSPFloatHost.h"
#include "framework/runner/TQEffectRunner.h"
#include "framework/runner/TQRunnerHostInterface.h"
#include "product/dsp/DSPLayout.h"
#include "product/effect/VelmoranMCImpl.h"

namespace VelmoranMC::Testing {

// Members are initialised in declaration order, and that order matters: effect_ and dsp_ are taken
// from runner_, and routing_ refers to *runner_, so runner_ must stay declared before them.
EffectRig::EffectRig(int32_t channels, float sampleRate, int32_t maxBlock)
    : channels_(channels), runner_(std::make_unique<TQEffectRunner>(new VelmoranMCImpl())),
      effect_(static_cast<VelmoranMCImpl*>(runner_->effect())), dsp_(runner_->dspHost()),
      routing_(std::make_unique<TQRunnerHostInterface>(*runner_, nullptr)) {
    effect_->setChannelConfig(channels, channels);
    // In this call the block size comes first, then the sample rate.
    effect_->setSampleRateAndBlockSize(maxBlock, sampleRate);
    effect_->attachHost(routing_.get());
    // Reset comes last, after channels, rate and host are in place.
    effect_->reset();
}

EffectRig::~EffectRig() {
    // Detaching runs before routing_ and runner_ are destroyed, so the effect no longer points at
    // the routing object while it is torn down.
    effect_->detachHost();
}

void EffectRig::setStep(int32_t parameter, int32_t step) {
    const int32_t steps = effect_->getParameterSteps(parameter);
    // Step k of n maps to k / (n - 1): with 3 steps, step 1 is 0.5 and step 2 is 1.0; a parameter
    // with one step or fewer gets 0.
    setValue(parameter, steps > 1 ? static_cast<float>(step) / static_cast<float>(steps - 1) : 0.0f);
}

void EffectRig::setValue(int32_t parameter, float value) {
    effect_->setParameter(parameter, value, true);
}

std::vector<std::string> EffectRig::factoryPresetNames() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < effect_->getNumFactoryPresets(); ++i) {
        char name[64] = {};
        // The first call passes no buffer to learn the chunk size; the second fetches the chunk
        // into at least one byte, so data() is usable for a zero-size chunk.
        const int32_t size = effect_->getFactoryPreset(i, name, 63, nullptr, 0);
        std::vector<uint8_t> chunk(static_cast<size_t>(std::max(size, 1)));
        effect_->getFactoryPreset(i, name, 63, chunk.data(), size);
        names.emplace_back(name);
    }
    return names;
}

bool EffectRig::loadFactoryPreset(const std::string& name) {
    for (int32_t i = 0; i < effect_->getNumFactoryPresets(); ++i) {
        char text[64] = {};
        const int32_t size = effect_->getFactoryPreset(i, text, 63, nullptr, 0);
        // A preset with no chunk cannot be loaded and is passed over.
        if (size <= 0) continue;
        std::vector<uint8_t> chunk(static_cast<size_t>(size));
        effect_->getFactoryPreset(i, text, 63, chunk.data(), size);
        if (name != text) continue;
        // Succeeds only when the effect accepts the whole chunk.
        return effect_->loadState(chunk.data(), size) == size;
    }
    return false;
}

void EffectRig::reset() {
    effect_->reset();
}

void EffectRig::processBlock(float** inputs, float** outputs, int32_t frames) {
    dsp_->process(inputs, outputs, frames);
    dsp_->notify(kTQNotifyBlockProcessed, -1, 0);
}

EffectRig::Channels EffectRig::render(const Channels& main, const Channels& key,
                                      const std::vector<int32_t>& blocks) {
    // The length of the first main channel sets the frame count; with no main channels, nothing is
    // rendered.
    const size_t frames = main.empty() ? 0 : main[0].size();
    Channels in = main;
    Channels keyIn = key;
    // Missing key channels are padded with silence up to the rig's channel count.
    keyIn.resize(static_cast<size_t>(channels_), std::vector<float>(frames, 0.0f));
    Channels out(static_cast<size_t>(channels_), std::vector<float>(frames, 0.0f));
    std::vector<float*> inputs(2 * static_cast<size_t>(channels_));
    std::vector<float*> outputs(static_cast<size_t>(channels_));
    size_t done = 0;
    for (size_t b = 0; done < frames; ++b) {
        // Block sizes are used in turn and wrap around, with the last block cut to what is left:
        // sizes {64, 100} over 300 frames give 64, 100, 64, 72.
        const size_t count = std::min<size_t>(static_cast<size_t>(blocks[b % blocks.size()]), frames - done);
        for (int32_t k = 0; k < channels_; ++k) {
            // The pointers advance by the frames already done, so each block reads and writes its
            // own slice of the planar buffers; in inputs, the key channels follow the main ones.
            inputs[k] = in[k].data() + done;
            inputs[channels_ + k] = keyIn[k].data() + done;
            outputs[k] = out[k].data() + done;
        }
        processBlock(inputs.data(), outputs.data(), static_cast<int32_t>(count));
        done += count;
    }
    return out;
}

namespace {

uint32_t wordOf(TQDSPFloatHost& dsp, int32_t field, int32_t index) {
    uint32_t word;
    // memcpy reads the word without assuming the field's element type; index counts 32-bit words.
    std::memcpy(&word, static_cast<const uint32_t*>(dsp.getFieldPointer(field)) + index, sizeof word);
    return word;
}

} // namespace

std::vector<uint32_t> EffectRig::fieldWords(int32_t field) {
    // The two scratch fields live in scratch memory, and every other field lives in field memory.
    TQAlignedWordMemory* memory = field == Layout::kFieldScratchA || field == Layout::kFieldScratchB
                                      ? dsp_->getScratchMemory(field)
                                      : dsp_->getFieldMemory(field);
    if (memory == nullptr || memory->getWordCount() <= 0) return {};
    const uint32_t* words = memory->getData();
    return {words, words + memory->getWordCount()};
}

float EffectRig::output(int32_t index) {
    // The word's bits are reinterpreted as a float, not converted.
    return std::bit_cast<float>(wordOf(*dsp_, Layout::kFieldOutput, index));
}
int32_t EffectRig::outputInt(int32_t index) {
    return static_cast<int32_t>(wordOf(*dsp_, Layout::kFieldOutput, index));
}
float EffectRig::staticValue(int32_t index) {
    return std::bit_cast<float>(wordOf(*dsp_, Layout::kFieldStatic, index));
}
float EffectRig::rampStart(int32_t index) {
    return std::bit_cast<float>(wordOf(*dsp_, Layout::kFieldRampStart, index));
}
int32_t EffectRig::rampPosition() {
    return static_cast<int32_t>(wordOf(*dsp_, Layout::kFieldRampControl, Layout::kRampPosition));
}
int32_t EffectRig::rampPeriod() {
    return static_cast<int32_t>(wordOf(*dsp_, Layout::kFieldRampControl, Layout::kRampPeriod));
}

} // namespace VelmoranMC::Testing
