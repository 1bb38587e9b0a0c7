#pragma once

#include <string>
#include <vector>

#include "effectrig/EffectRig.h"

// The product effect on the native DSP host with programme material, shared by the benchmark and
// the instruction-count driver. Settings: the defaults, or a factory preset by name.
class KernelWorkload {
public:
    static constexpr double kSampleRate = 48000.0;
    static constexpr const char* kHeavyPreset = "Drums Smashed";

    // silent: digital silence on every input instead of the programme (it must cost no more);
    // oversampling: the step of the Oversampling parameter (0 Off, 1 2x, 2 4x); rateFactor runs the
    // unit at that multiple of the rate instead.
    KernelWorkload(int channels, int block, const std::string& preset, bool silent = false,
                   int oversampling = 0, int rateFactor = 1);

    // One host block of the processing callback, walking through the programme.
    void processBlock();

    int block() const { return block_; }

private:
    int channels_;
    int block_;
    VelmoranMC::Testing::EffectRig rig_;
    std::vector<std::vector<float>> audio_;
    std::vector<std::vector<float>> out_;
    std::vector<float*> inputs_;
    std::vector<float*> outputs_;
    int position_ = 0;
};
