#pragma once

#include <cstdint>
#include <vector>

#include "product/dsp/DSPLayout.h"

// A DSP context filled by hand: the twelve fields sized as the product asks for them, with
// coefficients worked out here from the circuit values (close to what the effect uploads, but
// independent of it), so the kernel can be tested on its own.
namespace VelmoranMC::Testing {

struct KernelSettings {
    double sampleRate = 48000.0;
    int32_t channels = 2;
    int32_t blockSize = 512;
    int32_t period = 2400; // ramp period K in samples

    bool opticalIn = true;
    int opticalThreshold = 12; // step 0 to 23
    int opticalGain = 6;       // step 0 to 22
    bool discreteIn = true;
    int discreteThreshold = 8; // step 0 to 23
    int ratio = 1;             // 0 to 5
    int attack = 2;            // 0 to 5
    int recover = 1;           // 0 to 5, 5 = Dual
    int discreteGain = 6;      // 0 to 22
    bool sidechainIn = false;
    double sidechainFrequency = 90.0;
    int transformer = 0; // Steel, Iron, Nickel
    bool stereo = true;
    double mix = 1.0;
    double keyIn = 0.0;
    bool hardwireIn = true;
    int32_t meterSelect[2] = {2, 2};
    double vuReference = 0.5;
};

class KernelContext {
public:
    explicit KernelContext(const KernelSettings& settings);
    // A copy of a live context's fields (field f's words in fields[f]), e.g. one the effect filled;
    // channels and blockSize must be those its scratch memory was sized for.
    KernelContext(int32_t channels, int32_t blockSize,
                  const std::vector<uint32_t> (&fields)[Layout::kNumFields]);
    KernelContext(const KernelContext& other);
    KernelContext& operator=(const KernelContext&) = delete;

    void** context() { return pointers_.data(); }
    const KernelSettings& settings() const { return settings_; }
    int32_t channels() const { return settings_.channels; }

    // Ramp targets as the coefficient update would set them; they move over the next period.
    void setRampTarget(int index, float value);
    // A ramp settled at value, as after a reset.
    void settleRamp(int index, float value);
    void setStatic(int index, float value);
    void setStaticInt(int index, int32_t value);

    float rampStart(int index) const;
    float rampIncrement(int index) const;
    float staticValue(int index) const;
    float output(int index) const;
    int32_t outputInt(int index) const;
    void setOutput(int index, float value);
    int32_t rampPosition() const;

    // The words of field f, for bit-exact comparisons.
    const std::vector<uint32_t>& field(int f) const { return fields_[f]; }

    // Runs the callback over planar channel data (main channels then key channels, frames each),
    // cut into host blocks of the given sizes (repeated); returns the output channels.
    using Channels = std::vector<std::vector<float>>;
    using Callback = void (*)(void**, float**, float**, int32_t);
    Channels run(const Channels& main, const Channels& key, const std::vector<int32_t>& blockSizes,
                 Callback callback = nullptr);

private:
    void fill();
    void repoint();

    KernelSettings settings_;
    std::vector<uint32_t> fields_[Layout::kNumFields];
    std::vector<void*> pointers_;
};

} // namespace VelmoranMC::Testing
