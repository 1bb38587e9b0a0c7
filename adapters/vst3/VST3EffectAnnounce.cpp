#include <algorithm>

#include "adapters/vst3/VST3Effect.h"
#include "adapters/vst3/VST3HostInterface.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/runner/TQEffectRunner.h"
#include "pluginterfaces/gui/iplugview.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

// The host context's run loop calls this, for as long as the plug-in is initialised: what the
// effect changes itself reaches the host with no panel open too.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class VST3Effect::AnnounceTimer : public FObject, public Linux::ITimerHandler {
public:
    explicit AnnounceTimer(VST3Effect& effect) : effect_(&effect) {}
    void detach() { effect_ = nullptr; }
    void PLUGIN_API onTimer() override {
        if (effect_ != nullptr) effect_->announceEffectChanges();
    }

    OBJ_METHODS(AnnounceTimer, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::ITimerHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    VST3Effect* effect_;
};
#pragma GCC diagnostic pop

void VST3Effect::startAnnounceTimer() {
    if (hostContext_ == nullptr) return;
    announceRunLoop_ = FUnknownPtr<Linux::IRunLoop>(hostContext_);
    if (announceRunLoop_ == nullptr) return;
    auto* timer = new AnnounceTimer(*this);
    announceTimer_ = owned(static_cast<Linux::ITimerHandler*>(timer));
    if (announceRunLoop_->registerTimer(announceTimer_, kAnnounceInterval) != kResultOk) {
        timer->detach();
        announceTimer_ = nullptr;
        announceRunLoop_ = nullptr;
    }
}

void VST3Effect::stopAnnounceTimer() {
    if (announceRunLoop_ != nullptr && announceTimer_ != nullptr)
        announceRunLoop_->unregisterTimer(announceTimer_);
    if (announceTimer_ != nullptr) static_cast<AnnounceTimer*>(announceTimer_.get())->detach();
    announceTimer_ = nullptr;
    announceRunLoop_ = nullptr;
}

void VST3Effect::announceEffectChanges() {
    announceLatencyChange();
    if (hostInterface_ == nullptr || !hostInterface_->takeChanges()) return;
    if (componentHandler != nullptr) componentHandler->restartComponent(kParamValuesChanged);
}

// The latency follows Oversampling, which the host may also set from the render thread: every
// main-thread entry that may follow a change looks, and the host hears of each new latency once
// (it then deactivates, reads getLatencySamples and activates again).
void VST3Effect::announceLatencyChange() {
    if (runner_ == nullptr || runner_->effect() == nullptr) return;
    const int32_t latency = std::max(runner_->effect()->getLatencySamples(), 0);
    if (latency == announcedLatency_) return;
    announcedLatency_ = latency;
    if (componentHandler != nullptr) componentHandler->restartComponent(kLatencyChanged);
}
