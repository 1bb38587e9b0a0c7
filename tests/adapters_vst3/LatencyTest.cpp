/*
 * Checks how the plug-in announces latency changes caused by the parameter at kOversamplingIndex.
 * RestartRecorder, set as the component handler, keeps every restart flag it receives and counts
 * those with kLatencyChanged. RunLoopContext is a host application that also hands out a Linux run
 * loop whose timers run only when fire is called. One test changes the parameter from the
 * controller on the test's thread. The other queues the change for process and shows that the
 * announcement waits for a timer firing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "VST3TestHost.h"
#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Index of the Oversampling parameter, turned into its id by plugin.id.
constexpr int32_t kOversamplingIndex = 31;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class RestartRecorder : public FObject, public IComponentHandler {
public:
    tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(ParamID, ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32 flags) override {
        restarts.push_back(flags);
        return kResultOk;
    }
    // Counts restarts whose flags include kLatencyChanged, whatever other flags come with them.
    int latencyRestarts() const {
        return static_cast<int>(std::count_if(restarts.begin(), restarts.end(),
                                              [](int32 f) { return (f & kLatencyChanged) != 0; }));
    }

    std::vector<int32> restarts;

    OBJ_METHODS(RestartRecorder, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IComponentHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

// A host context that also offers its run loop, as some Linux hosts do; timers fire when the test
// says.
class RunLoopContext : public HostApplication, public Linux::IRunLoop {
public:
    // Answers IRunLoop itself and leaves every other interface to HostApplication.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
            *obj = static_cast<Linux::IRunLoop*>(this);
            return kResultOk;
        }
        return HostApplication::queryInterface(iid, obj);
    }
    // Reference counting does nothing, because the object lives on the test's stack and must
    // outlive the plug-in.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    // Event handlers are refused; only timers are kept.
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler*, Linux::FileDescriptor) override {
        return kResultFalse;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler*) override { return kResultFalse; }
    // The interval is ignored; a timer runs only when fire is called.
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval) override {
        timers.push_back(handler);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override {
        timers.erase(std::remove(timers.begin(), timers.end(), handler), timers.end());
        return kResultOk;
    }
    // Calls each registered timer once, iterating a copy so that unregistering during onTimer does
    // not disturb the iteration.
    void fire() {
        for (Linux::ITimerHandler* timer : std::vector<Linux::ITimerHandler*>(timers))
            timer->onTimer();
    }

    std::vector<Linux::ITimerHandler*> timers;
};
#pragma GCC diagnostic pop

} // namespace

// Switching Oversampling from the host's main thread announces the new latency once per change;
// getLatencySamples answers it.
TEST(VST3Latency, OversamplingChangesAreAnnouncedOnce) {
    VST3Instance plugin;
    ASSERT_EQ(plugin.failure(), "");
    RestartRecorder handler;
    plugin.controller()->setComponentHandler(&handler);
    const ParamID id = plugin.id(kOversamplingIndex);
    EXPECT_EQ(plugin.processor()->getLatencySamples(), 0u);

    std::vector<uint32> latencies;
    // For 0.5, 0.5, 1.0 and 0.0, the repeated value changes nothing, so three of the four calls
    // change the latency and three announcements are expected.
    for (double value : {0.5, 0.5, 1.0, 0.0}) {
        ASSERT_EQ(plugin.controller()->setParamNormalized(id, value), kResultOk);
        latencies.push_back(plugin.processor()->getLatencySamples());
    }
    // 0.5 gives some latency, 1.0 gives more, and 0.0 returns to none, as at the start.
    EXPECT_GT(latencies[0], 0u);
    EXPECT_EQ(latencies[1], latencies[0]);
    EXPECT_GT(latencies[2], latencies[0]);
    EXPECT_EQ(latencies[3], 0u);
    EXPECT_EQ(handler.latencyRestarts(), 3);
    plugin.controller()->setComponentHandler(nullptr);
}

// A change through the render thread's queues is announced from the host context's run loop, not
// from process(); the timer leaves the run loop when the plug-in is terminated.
TEST(VST3Latency, RenderThreadChangesAreAnnouncedFromTheRunLoop) {
    // Declared outside the inner scope, so it is still alive when the plug-in is destroyed and can
    // be checked afterwards.
    RunLoopContext context;
    {
        VST3Instance::Setup setup;
        setup.context = static_cast<IHostApplication*>(&context);
        VST3Instance plugin(setup);
        ASSERT_EQ(plugin.failure(), "");
        // Setting up the plug-in registers exactly one timer with the context's run loop.
        ASSERT_EQ(context.timers.size(), 1u);
        RestartRecorder handler;
        plugin.controller()->setComponentHandler(&handler);

        plugin.queue(plugin.id(kOversamplingIndex), 1.0);
        // The change reaches the processor only through the queue in process, and no announcement
        // is made there.
        plugin.processSilence(64, false);
        EXPECT_EQ(handler.latencyRestarts(), 0);
        // The first firing announces the change once; a second firing with nothing new adds none.
        context.fire();
        EXPECT_EQ(handler.latencyRestarts(), 1);
        EXPECT_GT(plugin.processor()->getLatencySamples(), 0u);
        context.fire();
        EXPECT_EQ(handler.latencyRestarts(), 1);
        plugin.controller()->setComponentHandler(nullptr);
    }
    // Destroying the plug-in at the end of the scope unregisters its timer.
    EXPECT_TRUE(context.timers.empty());
}
