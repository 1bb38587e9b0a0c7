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

// Each form is built twice on x86-64: for the baseline instruction set and for AVX2, chosen by
// what the processor offers. The wider encodings cost nothing in exactness: the same IEEE
// operations run in the same order, and no multiply-add is ever fused.
#if defined(__x86_64__) && defined(__GNUC__)
#define VMC_KERNEL_AVX2 1
#define VMC_KERNEL_BASELINE_FORM __attribute__((flatten))
#define VMC_KERNEL_AVX2_FORM __attribute__((target("avx2"), flatten))
#else
#define VMC_KERNEL_AVX2 0
#define VMC_KERNEL_BASELINE_FORM
#endif

VMC_KERNEL_BASELINE_FORM void runMono(ContextView& view, const WorkBuffers& buffers, int32_t frames) {
    runChain<float, 1>(view, 1, buffers, frames);
}

VMC_KERNEL_BASELINE_FORM void runStereo(ContextView& view, const WorkBuffers& buffers, int32_t frames) {
    runChain<Float4, 2>(view, 2, buffers, frames);
}

VMC_KERNEL_BASELINE_FORM void runMulti(ContextView& view, int32_t channels, const WorkBuffers& buffers,
                                       int32_t frames) {
    runChain<Float8, 0>(view, channels, buffers, frames);
}

#if VMC_KERNEL_AVX2
VMC_KERNEL_AVX2_FORM void runMonoAvx2(ContextView& view, const WorkBuffers& buffers, int32_t frames) {
    runChain<float, 1>(view, 1, buffers, frames);
}

VMC_KERNEL_AVX2_FORM void runStereoAvx2(ContextView& view, const WorkBuffers& buffers, int32_t frames) {
    runChain<Float4, 2>(view, 2, buffers, frames);
}

VMC_KERNEL_AVX2_FORM void runMultiAvx2(ContextView& view, int32_t channels, const WorkBuffers& buffers,
                                       int32_t frames) {
    runChain<Float8, 0>(view, channels, buffers, frames);
}

// Decided while the library loads, so the render thread never waits for a first-use guard.
bool detectAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

const bool processorHasAvx2 = detectAvx2();
#else
const bool processorHasAvx2 = false;
#endif

bool baselineForced = false;

bool useAvx2() {
    return VMC_KERNEL_AVX2 && processorHasAvx2 && !baselineForced;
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
#if VMC_KERNEL_AVX2
        if (useAvx2()) {
            runMonoAvx2(view, buffers, frames);
        } else {
            runMono(view, buffers, frames);
        }
#else
        runMono(view, buffers, frames);
#endif
    } else if (form == Form::stereo) {
#if VMC_KERNEL_AVX2
        if (useAvx2()) {
            runStereoAvx2(view, buffers, frames);
        } else {
            runStereo(view, buffers, frames);
        }
#else
        runStereo(view, buffers, frames);
#endif
    } else {
#if VMC_KERNEL_AVX2
        if (useAvx2()) {
            runMultiAvx2(view, channels, buffers, frames);
        } else {
            runMulti(view, channels, buffers, frames);
        }
#else
        runMulti(view, channels, buffers, frames);
#endif
    }
    testClip(view, channels, frames, buffers);
    scatterOutputs(outputs, channels, frames, buffers);
}

bool usesWideInstructions() {
    return useAvx2();
}

void useBaselineInstructionsForTesting(bool on) {
    baselineForced = on;
}

} // namespace VelmoranMC::Kernel
