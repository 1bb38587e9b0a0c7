#include "product/dsp/Kernel.h"

#include "product/dsp/BlockIO.h"
#include "product/dsp/BypassPath.h"
#include "product/dsp/StageChain.h"
#include "product/dsp/WorkBuffers.h"

namespace VelmoranMC::Kernel {

namespace {

template <class V, int kFixed>
void runChain(ContextView& view, int32_t channels, const WorkBuffers& buffers, int32_t frames) {
    StageChain<V, kFixed> chain(view, channels);
    chain.run(buffers, frames);
    chain.store();
}

Form formFor(int32_t channels) {
    if (channels == 1) return Form::mono;
    if (channels == 2) return Form::stereo;
    return Form::multi;
}

} // namespace

void processSubBlock(ContextView& view, const float* const* inputs, float* const* outputs, int32_t frames,
                     Form form) {
    const int32_t channels = view.channels();
    if (channels < 1 || channels > Layout::kMaxChannels || frames < 1) return;
    WorkBuffers buffers{};
    if (!carveWorkBuffers(view.scratchB(), channels, frames, buffers)) return;
    if (form == Form::automatic) form = formFor(channels);
    if ((form == Form::mono && channels != 1) || (form == Form::stereo && channels != 2)) return;

    gatherInputs(inputs, channels, frames, buffers);
    if (hardwireBypassed(view)) {
        settleForBypass(view, channels);
    } else if (form == Form::mono) {
        runChain<float, 1>(view, channels, buffers, frames);
    } else if (form == Form::stereo) {
        runChain<Float4, 2>(view, channels, buffers, frames);
    } else {
        runChain<Float8, 0>(view, channels, buffers, frames);
    }
    testClip(view, channels, frames, buffers);
    scatterOutputs(outputs, channels, frames, buffers);
}

} // namespace VelmoranMC::Kernel
