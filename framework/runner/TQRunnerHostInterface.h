#pragma once

#include "framework/effect/TQDefaultHostInterface.h"

class TQEffectRunner;

// The effect's host interface where nothing but the runner stands behind it (tests, benchmarks,
// tools), and the base of a format's own: DSP notifications go to the runner's DSP host, every
// other request as TQDefaultHostInterface answers it.
class TQRunnerHostInterface : public TQDefaultHostInterface {
public:
    TQRunnerHostInterface(TQEffectRunner& runner, TQHostInterface* inner);
    void NotifyDsp(int32_t code, int32_t index, int32_t a = 0, int32_t b = 0, int32_t c = 0) override;

    TQEffectRunner& getRunner() const { return runner_; }

private:
    TQEffectRunner& runner_;
};
