#pragma once

#include <cstdint>

#include "product/dsp/ContextView.h"

namespace VelmoranMC::Kernel {

// Which channel-count form processes a sub-block: one and two channels in the halves of 4-lane
// vectors (PairedChain), 3 to 8 one per lane of 8-lane vectors (StageChain). All forms compute the
// same per-channel arithmetic in the same order.
enum class Form { automatic, mono, stereo, multi };

// One sub-block of `frames` frames (at most the block size scratch B was sized for): the stage
// chain, or the bypass path when the hard-wire bypass is settled at "Out". inputs holds the C main
// channels followed by the C key channels, outputs C channels. `form` exists for tests; the
// callback always lets the channel count decide.
void processSubBlock(ContextView& view, const float* const* inputs, float* const* outputs, int32_t frames,
                     Form form = Form::automatic);

// Whether the kernel runs its AVX2 build (x86-64 processors that have it).
bool usesWideInstructions();

// Tests run the baseline build too; both give the same bits.
void useBaselineInstructionsForTesting(bool on);

} // namespace VelmoranMC::Kernel
