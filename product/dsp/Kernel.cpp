#include "product/dsp/Kernel.h"

#include "product/dsp/BlockIO.h"
#include "product/dsp/BypassPath.h"
#include "product/dsp/PairedChain.h"
#include "product/dsp/StageChain.h"
#include "product/dsp/WorkBuffers.h"

namespace VelmoranMC::Kernel {

namespace {

// One sub-block for the stage chain; outputs may be null (see StageChain::run).
struct ChainJob {
    ContextView& view;
    int32_t channels;
    const WorkBuffers& buffers;
    int32_t frames;
    float* const* outputs;
};

void runChain(const ChainJob& job) {
    StageChain chain(job.view, job.channels);
    chain.run(job.buffers, job.frames, job.outputs);
    chain.store();
}

template <int H> void runPaired(const ChainJob& job) {
    PairedChain<H> chain(job.view);
    chain.run(job.buffers, job.frames, job.outputs);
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

VMC_KERNEL_BASELINE_FORM void runMono(const ChainJob& job) {
    runPaired<1>(job);
}

VMC_KERNEL_BASELINE_FORM void runStereo(const ChainJob& job) {
    runPaired<2>(job);
}

VMC_KERNEL_BASELINE_FORM void runMulti(const ChainJob& job) {
    runChain(job);
}

#if VMC_KERNEL_AVX2
VMC_KERNEL_AVX2_FORM void runMonoWide(const ChainJob& job) {
    runPaired<1>(job);
}

VMC_KERNEL_AVX2_FORM void runStereoWide(const ChainJob& job) {
    runPaired<2>(job);
}

VMC_KERNEL_AVX2_FORM void runMultiWide(const ChainJob& job) {
    runChain(job);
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

#if !VMC_KERNEL_AVX2
// Without a second build the wide forms are the baseline ones.
void runMonoWide(const ChainJob& job) {
    runMono(job);
}
void runStereoWide(const ChainJob& job) {
    runStereo(job);
}
void runMultiWide(const ChainJob& job) {
    runMulti(job);
}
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
        testClip(view, channels, frames, buffers);
        scatterOutputs(outputs, channels, frames, buffers);
        return;
    }
    // The chain writes the outputs itself unless one is missing.
    bool allOutputs = true;
    for (int32_t k = 0; k < channels; ++k)
        allOutputs = allOutputs && outputs[k] != nullptr;
    const ChainJob job{view, channels, buffers, frames, allOutputs ? outputs : nullptr};
    const bool wide = useAvx2();
    if (form == Form::mono) {
        wide ? runMonoWide(job) : runMono(job);
    } else if (form == Form::stereo) {
        wide ? runStereoWide(job) : runStereo(job);
    } else {
        wide ? runMultiWide(job) : runMulti(job);
    }
    if (!allOutputs) scatterOutputs(outputs, channels, frames, buffers);
}

bool usesWideInstructions() {
    return useAvx2();
}

void useBaselineInstructionsForTesting(bool on) {
    baselineForced = on;
}

} // namespace VelmoranMC::Kernel
