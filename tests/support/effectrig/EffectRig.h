#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TQDSPFloatHost;
class TQEffectRunner;
class TQRunnerHostInterface;
class VelmoranMCImpl;

namespace VelmoranMC::Testing {

// The product effect on the native DSP host, owned by the format-neutral runner and wired the way
// the adapters wire them: every notification of the effect goes to the DSP host. Blocks go straight
// through the host's process followed by the block-processed notification (the kernel's view,
// without the runner's per-block sequence). No Audio Unit involved.
class EffectRig {
public:
    EffectRig(int32_t channels, float sampleRate, int32_t maxBlock);
    ~EffectRig();
    EffectRig(const EffectRig&) = delete;
    EffectRig& operator=(const EffectRig&) = delete;

    VelmoranMCImpl& effect() { return *effect_; }
    TQDSPFloatHost& dsp() { return *dsp_; }
    int32_t channels() const { return channels_; }

    // A stepped parameter to step k, or any parameter to a normalised value (from the host).
    void setStep(int32_t parameter, int32_t step);
    void setValue(int32_t parameter, float value);
    // Applies the factory preset with this name; false when there is none.
    bool loadFactoryPreset(const std::string& name);
    std::vector<std::string> factoryPresetNames();
    // Host reset: ramps settle at their targets, meters and clip light are reset.
    void reset();

    // Renders planar channels (main, then key when given) in host blocks of the given sizes
    // (repeated); returns the output channels.
    using Channels = std::vector<std::vector<float>>;
    Channels render(const Channels& main, const Channels& key, const std::vector<int32_t>& blocks);
    // One host block straight through the DSP host (inputs: main then key channels).
    void processBlock(float** inputs, float** outputs, int32_t frames);

    // A copy of every word of DSP field f (the scratch memories for 5 and 6); empty when missing.
    std::vector<uint32_t> fieldWords(int32_t field);

    float output(int32_t index);
    int32_t outputInt(int32_t index);
    float staticValue(int32_t index);
    float rampStart(int32_t index);
    int32_t rampPosition();
    int32_t rampPeriod();

private:
    int32_t channels_;
    std::unique_ptr<TQEffectRunner> runner_;
    VelmoranMCImpl* effect_;
    TQDSPFloatHost* dsp_;
    std::unique_ptr<TQRunnerHostInterface> routing_;
};

} // namespace VelmoranMC::Testing
