/*
 * Puts the runner in front of TQDefaultHostInterface for DSP notifications only.
 */
#include "framework/runner/TQRunnerHostInterface.h"

#include "framework/runner/TQEffectRunner.h"

TQRunnerHostInterface::TQRunnerHostInterface(TQEffectRunner& runner, TQHostInterface* inner)
    : TQDefaultHostInterface(runner.effect(), inner), runner_(runner) {}

void TQRunnerHostInterface::NotifyDsp(int32_t code, int32_t index, int32_t a, int32_t b, int32_t c) {
    // Only code, index and a reach the runner; b and c reach only the default path.
    if (!runner_.routeNotification(code, index, a)) TQDefaultHostInterface::NotifyDsp(code, index, a, b, c);
}
