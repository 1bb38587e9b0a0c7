#include "editor/framework/TQRunLoopBridge.h"

#include <poll.h>

#include <map>
#include <memory>

#include "sdk/corefoundation/CFRunLoop.h"

namespace TQEditorHelpers {
namespace {

using VSTGUI::X11::IEventHandler;
using VSTGUI::X11::ITimerHandler;

// The toolkit's run-loop interface has no virtual destructor; the bridge is only ever released
// through its reference count, which deletes it as what it is.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class RunLoopBridge final : public VSTGUI::X11::IRunLoop, public VSTGUI::AtomicReferenceCounted {
public:
    ~RunLoopBridge() override {
        for (auto& [handler, source] : handlers_)
            CFRunLoopRemoveFileDescriptor(CFRunLoopGetMain(), source->fd, source.get());
        for (auto& [handler, timer] : timers_) {
            CFRunLoopTimerInvalidate(timer);
            CFRelease(timer);
        }
    }

    bool registerEventHandler(int fd, IEventHandler* handler) override {
        if (handler == nullptr || handlers_.count(handler)) return false;
        auto source = std::make_unique<Source>(Source{fd, handler});
        if (!CFRunLoopAddFileDescriptor(CFRunLoopGetMain(), fd, &RunLoopBridge::onDescriptor, source.get()))
            return false;
        handlers_[handler] = std::move(source);
        return true;
    }

    bool unregisterEventHandler(IEventHandler* handler) override {
        auto it = handlers_.find(handler);
        if (it == handlers_.end()) return false;
        CFRunLoopRemoveFileDescriptor(CFRunLoopGetMain(), it->second->fd, it->second.get());
        handlers_.erase(it);
        return true;
    }

    bool registerTimer(uint64_t interval, ITimerHandler* handler) override {
        if (handler == nullptr || timers_.count(handler)) return false;
        const double seconds = static_cast<double>(interval == 0 ? 1 : interval) / 1000.0;
        CFRunLoopTimerContext context{0, handler, nullptr, nullptr, nullptr};
        CFRunLoopTimerRef timer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + seconds, seconds,
                                                       0, 0, &RunLoopBridge::onTimer, &context);
        if (timer == nullptr) return false;
        // The toolkit's timers (the frame's redraw above all) only act when something changed,
        // and input wakes the loop anyway: they may wait for the next wake-up, up to an interval.
        CFRunLoopTimerSetTolerance(timer, seconds);
        CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopCommonModes);
        timers_[handler] = timer;
        return true;
    }

    bool unregisterTimer(ITimerHandler* handler) override {
        auto it = timers_.find(handler);
        if (it == timers_.end()) return false;
        CFRunLoopTimerInvalidate(it->second);
        CFRelease(it->second);
        timers_.erase(it);
        return true;
    }

private:
    // The loop offers a source on every round; the toolkit's handler ends each call with a round
    // trip to the X server, so it is called only when the connection has input, and otherwise on
    // every fifth round (the first included) for what a reply elsewhere may have queued unseen.
    static constexpr int32_t kQuietRounds = 5;
    struct Source {
        int fd;
        IEventHandler* handler;
        int32_t quietRounds = kQuietRounds - 1;
    };

    static void onDescriptor(int, void* info) {
        auto* source = static_cast<Source*>(info);
        pollfd readable{source->fd, POLLIN, 0};
        if (poll(&readable, 1, 0) <= 0 && ++source->quietRounds < kQuietRounds) return;
        source->quietRounds = 0;
        source->handler->onEvent();
    }
    static void onTimer(CFRunLoopTimerRef, void* info) { static_cast<ITimerHandler*>(info)->onTimer(); }

    std::map<IEventHandler*, std::unique_ptr<Source>> handlers_;
    std::map<ITimerHandler*, CFRunLoopTimerRef> timers_;
};
#pragma GCC diagnostic pop

} // namespace

VSTGUI::SharedPointer<VSTGUI::X11::IRunLoop> mainRunLoopBridge() {
    static VSTGUI::SharedPointer<VSTGUI::X11::IRunLoop> bridge = VSTGUI::makeOwned<RunLoopBridge>();
    return bridge;
}

} // namespace TQEditorHelpers
