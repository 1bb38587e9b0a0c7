#include "product/dsp/SubBlockWalk.h"

#include <algorithm>
#include <climits>

#include "product/dsp/ContextView.h"
#include "product/dsp/DSPLayout.h"
#include "product/dsp/KernelMath.h"

namespace VelmoranMC::Kernel {

namespace {

// At a period boundary every ramped value starts a new linear segment from its previous target
// to its current target. A factor that is not a number (no reset has set the period yet) moves
// nothing, so the ramps jump to their targets at the next boundary instead of turning into NaN.
void startRampSegments(ContextView& view) {
    const int32_t count = std::clamp(view.rampControl(Layout::kRampCount), 0, Layout::kRampedValues);
    const float factor = isFiniteValue(view.rampFactor()) ? view.rampFactor() : 0.0f;
    for (int32_t i = 0; i < count; ++i)
        view.startRampSegment(i, factor);
}

} // namespace

void walkSubBlocks(void** context, const float* const* inputs, float* const* outputs, int32_t frames,
                   Form form, int32_t periodScale) {
    if (!context || !inputs || !outputs || frames < 1) return;
    ContextView view(context);
    if (!view.valid()) return;
    const int32_t channels = view.channels();
    if (channels < 1 || channels > Layout::kMaxChannels) return;

    const float* in[2 * Layout::kMaxChannels];
    float* out[Layout::kMaxChannels];
    std::copy_n(inputs, 2 * channels, in);
    std::copy_n(outputs, channels, out);

    int32_t left = frames;
    while (left > 0) {
        int32_t position = view.rampControl(Layout::kRampPosition);
        int32_t period = view.rampControl(Layout::kRampPeriod);
        if (periodScale > 1 && period > 0 && period <= INT32_MAX / periodScale) period *= periodScale;
        // Without a period the block is one segment, so the walk always ends.
        if (period < 1) period = frames;
        if (position >= period || position < 0) {
            startRampSegments(view);
            position = 0;
        }
        // A sub-block never crosses the period boundary: with host blocks that do not line up with
        // the period a ramp would otherwise run past its target.
        const int32_t count = std::min(left, period - position);
        view.setRampPosition(position + count);
        view.setScratchPointers(context[Layout::kFieldScratchA], context[Layout::kFieldScratchB]);
        processSubBlock(view, in, out, count, form);
        for (int32_t i = 0; i < 2 * channels; ++i) {
            if (in[i]) in[i] += count;
        }
        for (int32_t i = 0; i < channels; ++i) {
            if (out[i]) out[i] += count;
        }
        left -= count;
    }
}

} // namespace VelmoranMC::Kernel
