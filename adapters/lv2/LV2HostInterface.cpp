/*
 * Records which parameters the effect changed off the render thread: ParameterChanged sets a
 * per-index atomic flag and takeChange reads and clears it, so each mark is seen once.
 */
#include "adapters/lv2/LV2HostInterface.h"

#include "framework/base/TQCheck.h"

LV2HostInterface::LV2HostInterface(TQEffectRunner& runner, int32_t parameters)
    : TQRunnerHostInterface(runner, nullptr), parameters_(parameters > 0 ? parameters : 0),
      changed_(std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(parameters_))) {}

void LV2HostInterface::ParameterChanged(int32_t index) {
    if (index < 0 || index >= parameters_) return;
    // Skipped while the caller is the thread between beginRender and endRender.
    if (pthread_equal(renderThread_.load(), pthread_self()) != 0) return;
    changed_[static_cast<size_t>(index)].store(true);
}

bool LV2HostInterface::takeChange(int32_t index) {
    TQ_CHECK_OR_RETURN(index >= 0 && index < parameters_, false);
    return changed_[static_cast<size_t>(index)].exchange(false);
}
