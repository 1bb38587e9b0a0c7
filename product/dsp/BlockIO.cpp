#include "product/dsp/BlockIO.h"

#include "product/dsp/KernelMath.h"

namespace VelmoranMC::Kernel {

namespace {

void interleave(const float* source, float* destination, int32_t channels, int32_t frames) {
    if (!source) {
        for (int32_t n = 0; n < frames; ++n)
            destination[n * channels] = 0.0f;
        return;
    }
    for (int32_t n = 0; n < frames; ++n)
        destination[n * channels] = source[n];
}

} // namespace

void gatherInputs(const float* const* inputs, int32_t channels, int32_t frames, const WorkBuffers& buffers) {
    for (int32_t k = 0; k < channels; ++k) {
        interleave(inputs[k], buffers.dry->data + k, channels, frames);
        interleave(inputs[channels + k], buffers.keyIn->data + k, channels, frames);
    }
}

void testClip(ContextView& view, int32_t channels, int32_t frames, const WorkBuffers& buffers) {
    const float* dry = buffers.dry->data;
    const int32_t count = channels * frames;
    bool clipped = false;
    for (int32_t i = 0; i < count; ++i)
        clipped |= magnitude(dry[i]) > 1.0f;
    if (clipped) view.setOutputInt(Layout::kOutClipFlag, 1);
}

void scatterOutputs(float* const* outputs, int32_t channels, int32_t frames, const WorkBuffers& buffers) {
    const float* dry = buffers.dry->data;
    for (int32_t k = 0; k < channels; ++k) {
        float* out = outputs[k];
        if (!out) continue;
        for (int32_t n = 0; n < frames; ++n)
            out[n] = dry[n * channels + k];
    }
}

} // namespace VelmoranMC::Kernel
