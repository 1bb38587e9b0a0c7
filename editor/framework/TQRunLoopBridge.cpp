#include "editor/framework/TQRunLoopBridge.h"

#include <map>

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
        for (auto& [handler, fd] : handlers_)
            CFRunLoopRemoveFileDescriptor(CFRunLoopGetMain(), fd, handler);
        for (auto& [handler, timer] : timers_) {
            CFRunLoopTimerInvalidate(timer);
            CFRelease(timer);
        }
    }

    bool registerEventHandler(int fd, IEventHandler* handler) override {
        if (handler == nullptr || handlers_.count(handler)) return false;
        if (!CFRunLoopAddFileDescriptor(CFRunLoopGetMain(), fd, &RunLoopBridge::onDescriptor, handler))
            return false;
        handlers_[handler] = fd;
        return true;
    }

    bool unregisterEventHandler(IEventHandler* handler) override {
        auto it = handlers_.find(handler);
        if (it == handlers_.end()) return false;
        CFRunLoopRemoveFileDescriptor(CFRunLoopGetMain(), it->second, handler);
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
    static void onDescriptor(int, void* info) { static_cast<IEventHandler*>(info)->onEvent(); }
    static void onTimer(CFRunLoopTimerRef, void* info) { static_cast<ITimerHandler*>(info)->onTimer(); }

    std::map<IEventHandler*, int> handlers_;
    std::map<ITimerHandler*, CFRunLoopTimerRef> timers_;
};
#pragma GCC diagnostic pop

} // namespace

VSTGUI::SharedPointer<VSTGUI::X11::IRunLoop> mainRunLoopBridge() {
    static VSTGUI::SharedPointer<VSTGUI::X11::IRunLoop> bridge = VSTGUI::makeOwned<RunLoopBridge>();
    return bridge;
}

} // namespace TQEditorHelpers
