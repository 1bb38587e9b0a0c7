#include "product/dsp/VelmoranMCProcess.h"

#include <algorithm>

#include "product/dsp/ContextView.h"
#include "product/dsp/DSPLayout.h"
#include "product/dsp/Oversampler.h"
#include "product/dsp/SubBlockWalk.h"

namespace VelmoranMC {

namespace {

// Host frames over which a switch of the oversampling fades out, and in again: the old and the
// new factor never sound together, so the switch cannot click.
constexpr int32_t kSwitchFadeFrames = 128;

// The key inputs count while the key-in amount is or is moving away from 0.
bool keyInUsed(const Kernel::ContextView& view) {
    return view.rampStart(Layout::kRampKeyIn) != 0.0f || view.rampTarget(Layout::kRampKeyIn) != 0.0f;
}

void runOversampled(void** context, Kernel::ContextView& view, float** inputs, float** outputs,
                    int32_t frames, int32_t factor) {
    const int32_t channels = view.channels();
    Oversampling::Oversampler oversampler(context[Layout::kFieldScratchA], channels);
    const bool withKey = keyInUsed(view);
    if (!withKey) oversampler.clear(true);
    const float* high[2 * Layout::kMaxChannels] = {};
    float* highOut[Layout::kMaxChannels] = {};
    oversampler.upsample(inputs, frames, factor, withKey, high);
    oversampler.highOutputs(frames, factor, highOut);
    Kernel::walkSubBlocks(context, high, highOut, factor * frames, Kernel::Form::automatic, factor);
    oversampler.downsample(outputs, frames, factor);
}

} // namespace

void processCallback(void** context, float** inputs, float** outputs, int32_t frames) {
    if (!context || !inputs || !outputs || frames < 1) return;
    Kernel::ContextView view(context);
    if (!view.valid()) return;
    const int32_t channels = view.channels();
    if (channels < 1 || channels > Layout::kMaxChannels) return;

    // Without its arena the unit only runs at the host rate.
    const bool arena = context[Layout::kFieldScratchA] != nullptr;
    const int32_t asked =
        arena ? Oversampling::validFactor(view.constantInt(Layout::kStaticOversamplingRequest)) : 1;
    const int32_t computed =
        arena ? Oversampling::validFactor(view.constantInt(Layout::kStaticOversampling)) : 1;
    int32_t running = view.outputInt(Layout::kOutOversamplingRunning);
    float gain = view.output(Layout::kOutSwitchGain);
    if (running != computed) {
        // After a reset the unit starts at once; otherwise the coefficients changed only after the
        // output had faded out, and the new factor starts from empty filters.
        if (running == 0) gain = 1.0f;
        running = computed;
        if (arena) Oversampling::Oversampler(context[Layout::kFieldScratchA], channels).clear();
        view.setOutputInt(Layout::kOutOversamplingRunning, running);
    }
    if (!(gain >= 0.0f && gain <= 1.0f)) gain = 1.0f;

    if (running == 1)
        Kernel::walkSubBlocks(context, inputs, outputs, frames, Kernel::Form::automatic);
    else
        runOversampled(context, view, inputs, outputs, frames, running);

    const float target = asked == running ? 1.0f : 0.0f;
    if (gain != 1.0f || target != 1.0f) {
        const float step = 1.0f / kSwitchFadeFrames;
        for (int32_t n = 0; n < frames; ++n) {
            gain = target > gain ? std::min(gain + step, 1.0f) : std::max(gain - step, 0.0f);
            for (int32_t k = 0; k < channels; ++k)
                if (outputs[k]) outputs[k][n] *= gain;
        }
    }
    view.setOutput(Layout::kOutSwitchGain, gain);
    view.setOutputInt(Layout::kOutSwitchFadedFor, target == 0.0f && gain == 0.0f ? asked : 0);
}

} // namespace VelmoranMC
