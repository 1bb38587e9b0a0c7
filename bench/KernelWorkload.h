#pragma once

#include <vector>

#include "KernelContext.h"

// A hand-filled kernel context with programme material, shared by the benchmark and the
// instruction-count driver.
class KernelWorkload {
public:
    static constexpr double kSampleRate = 48000.0;

    // compressing: hot thresholds, Dual recovery, sidechain filter and the Iron transformer.
    KernelWorkload(int channels, int block, bool compressing);

    // One host block of the callback, walking through the programme.
    void processBlock();

    int block() const { return block_; }

private:
    int channels_;
    int block_;
    VelmoranMC::Testing::KernelContext context_;
    std::vector<std::vector<float>> audio_;
    std::vector<std::vector<float>> out_;
    std::vector<float*> inputs_;
    std::vector<float*> outputs_;
    int position_ = 0;
};
