#pragma once

#include <cstdint>

#include "product/dsp/ContextView.h"
#include "product/dsp/WorkBuffers.h"

// Moving audio between the host's channel buffers and the interleaved work buffers, and the
// clip test on the final signal, for the paths that do not do these inside the stage chain
// (the bypass path, a missing output buffer).
namespace VelmoranMC::Kernel {

// Main inputs into dry, key inputs (inputs[channels + k]) into keyIn; a missing channel reads
// as silence, and so does a NaN or infinite sample.
void gatherInputs(const float* const* inputs, int32_t channels, int32_t frames, const WorkBuffers& buffers);

// Sets the clip flag when any sample of dry exceeds 1.0 in magnitude; only the effect clears it.
void testClip(ContextView& view, int32_t channels, int32_t frames, const WorkBuffers& buffers);

// dry out to the C output channels; a missing output is skipped.
void scatterOutputs(float* const* outputs, int32_t channels, int32_t frames, const WorkBuffers& buffers);

} // namespace VelmoranMC::Kernel
