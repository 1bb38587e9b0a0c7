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
    // The words below stay untouched while the unit simply runs at "Off", as it always has.
    const int32_t runningWord = view.outputInt(Layout::kOutOversamplingRunning);
    int32_t running = Oversampling::validFactor(runningWord);
    // Frames of the switching fade left to full level: 0 plays, kSwitchFadeFrames is silent.
    int32_t silence = std::clamp(view.outputInt(Layout::kOutSwitchGain), 0, kSwitchFadeFrames);
    int32_t hold = std::max(view.outputInt(Layout::kOutSwitchHold), 0);
    if (running != computed) {
        // After a reset (the word at 0 without a fade) the unit starts at once. Otherwise the
        // coefficients changed only after the output had faded out, and the new factor starts from
        // empty filters: the output stays silent until the input has filled them.
        const bool fresh = runningWord == 0 && silence == 0;
        hold = fresh ? 0 : Oversampling::latencyFrames(computed) + 1;
        running = computed;
        if (running > 1) Oversampling::Oversampler(context[Layout::kFieldScratchA], channels).clear();
        view.setOutputInt(Layout::kOutOversamplingRunning, running > 1 ? running : 0);
    }

    if (running == 1)
        Kernel::walkSubBlocks(context, inputs, outputs, frames, Kernel::Form::automatic);
    else
        runOversampled(context, view, inputs, outputs, frames, running);

    const bool fadeIn = asked == running;
    if (silence != 0 || !fadeIn) {
        for (int32_t n = 0; n < frames; ++n) {
            if (hold > 0 && fadeIn)
                --hold;
            else
                silence = fadeIn ? std::max(silence - 1, 0) : std::min(silence + 1, kSwitchFadeFrames);
            const float gain = static_cast<float>(kSwitchFadeFrames - silence) * (1.0f / kSwitchFadeFrames);
            for (int32_t k = 0; k < channels; ++k)
                if (outputs[k]) outputs[k][n] *= gain;
        }
        view.setOutputInt(Layout::kOutSwitchGain, silence);
        view.setOutputInt(Layout::kOutSwitchHold, hold);
    }
    const int32_t fadedFor = !fadeIn && silence == kSwitchFadeFrames ? asked : 0;
    if (view.outputInt(Layout::kOutSwitchFadedFor) != fadedFor)
        view.setOutputInt(Layout::kOutSwitchFadedFor, fadedFor);
}

} // namespace VelmoranMC
