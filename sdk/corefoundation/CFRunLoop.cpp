/*
 * Runs timers and file-descriptor callbacks on per-thread loops. Each thread gets its own loop on
 * first use: the main thread a permanent one, other threads one torn down at thread exit. All loop
 * and timer state sits behind one process-wide mutex, and callouts run with it unlocked. This is
 * why the code keeps snapshotting lists and re-checking valid flags and loop pointers after each
 * callout. A pass of CFRunLoopRunInMode checks for stop, collects the due timers, calls the fd
 * sources, fires and reschedules the timers, then sleeps until the deadline, the next timer or a
 * wake-up. It sleeps on a condition variable, or in poll once fd sources exist.
 */
#include "sdk/corefoundation/CFRunLoop.h"
#include "sdk/corefoundation/internal/CFStringInternal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

struct __CFRunLoopTimer;

// Kept in a shared_ptr so a snapshot taken for calling out keeps the source alive even after it is
// removed from the loop.
struct CFRunLoopFileDescriptorSource {
    int fd;
    CFRunLoopFileDescriptorCallBack callout;
    void* info;
    // Cleared by CFRunLoopRemoveFileDescriptor, so a snapshot taken before the removal skips the
    // source.
    bool valid = true; // guarded by loopMutex()
};

// The loop itself is never locked separately; every field below is touched only under loopMutex().
struct __CFRunLoop : CFObject {
    explicit __CFRunLoop(bool isConstant) : CFObject(kCFTypeIDRunLoop, isConstant) {}
    // Guarded by loopMutex().
    std::vector<__CFRunLoopTimer*> timers; // retained
    std::condition_variable wake;
    bool stopRequested = false;
    bool wakeRequested = false;
    // Guarded by loopMutex(). With sources the loop waits in poll and is woken through wakeFd.
    std::vector<std::shared_ptr<CFRunLoopFileDescriptorSource>> fdSources;
    // eventfd created when the first fd source is added; -1 until then, and closed only when the
    // loop is destroyed.
    int wakeFd = -1;
    ~__CFRunLoop() {
        if (wakeFd >= 0) close(wakeFd);
    }
};

// Shared by the loop and the caller through reference counts; the loop holds one reference for as
// long as timer->loop points to it.
struct __CFRunLoopTimer : CFObject {
    __CFRunLoopTimer() : CFObject(kCFTypeIDRunLoopTimer, false) {}
    CFTimeInterval interval = 0.0;
    // Breaks ties between timers due at the same moment: the lower order fires first.
    CFIndex order = 0;
    CFRunLoopTimerCallBack callout = nullptr;
    CFRunLoopTimerContext context{};
    // Guarded by loopMutex().
    CFAbsoluteTime nextFire = 0.0;
    // How late past nextFire the loop may let this timer fire, used only when the loop works out
    // how long to sleep.
    CFTimeInterval tolerance = 0.0;
    bool valid = true;
    // True while the callout runs, so another pass or thread does not fire the same timer again
    // meanwhile.
    bool firing = false;
    __CFRunLoop* loop = nullptr; // not retained; the loop retains the timer
    std::vector<std::string> modes;
};

namespace {

// One lock for every loop and timer: timers may be touched from any thread. Callouts run
// without it.
std::mutex& loopMutex() {
    // Allocated and never deleted, so it stays usable while thread_local loops are torn down and
    // static objects are destroyed.
    static std::mutex& mutex = *new std::mutex;
    return mutex;
}

bool isMainThread() {
    // On Linux only the process's initial thread has a thread id equal to the process id.
    return gettid() == getpid();
}

// A timer added for the common modes also runs in the default mode, and in no other mode.
bool timerInMode(const __CFRunLoopTimer* timer, std::string_view mode) {
    for (const std::string& m : timer->modes)
        if (m == mode ||
            (m == cfStringView(kCFRunLoopCommonModes) && mode == cfStringView(kCFRunLoopDefaultMode)))
            return true;
    return false;
}

// Takes the timer out of its loop; the caller releases what lands in `released` after
// unlocking, because a last release runs the context's release callback.
void detachLocked(__CFRunLoopTimer* timer, std::vector<__CFRunLoopTimer*>& released) {
    __CFRunLoop* loop = timer->loop;
    if (loop == nullptr) return;
    auto& timers = loop->timers;
    timers.erase(std::remove(timers.begin(), timers.end(), timer), timers.end());
    timer->loop = nullptr;
    timer->modes.clear();
    // Wakes a loop sleeping on the condition variable so it works out its wait again without this
    // timer.
    loop->wake.notify_all();
    // Hands over the reference the loop held; the caller must not release it while holding the
    // lock.
    released.push_back(timer);
}

void releaseAll(const std::vector<__CFRunLoopTimer*>& timers) {
    for (auto* timer : timers)
        CFRelease(timer);
}

// Wakes a loop that may be waiting in poll; the caller holds loopMutex().
void signalLocked(__CFRunLoop* loop) {
    loop->wake.notify_all();
    // Without an eventfd there is no poll to interrupt; writing 1 raises the eventfd counter so
    // the next poll returns at once.
    if (loop->wakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = write(loop->wakeFd, &one, sizeof one);
    }
}

// Calls every file-descriptor source once; true when there was any.
bool serviceFileDescriptors(__CFRunLoop* loop) {
    // A copy of the list, so callouts can add or remove sources while it is walked without the
    // lock held.
    std::vector<std::shared_ptr<CFRunLoopFileDescriptorSource>> sources;
    {
        std::lock_guard<std::mutex> lock(loopMutex());
        sources = loop->fdSources;
    }
    for (const auto& source : sources) {
        {
            std::lock_guard<std::mutex> lock(loopMutex());
            if (!source->valid) continue; // removed by an earlier callout
        }
        // Every source is called on every pass, whether or not its fd is readable.
        source->callout(source->fd, source->info);
    }
    return !sources.empty();
}

// Waits at most `seconds` for a readable source or a wake-up; called with the lock held and
// returns with it held.
void pollLocked(__CFRunLoop* loop, std::unique_lock<std::mutex>& lock, double seconds) {
    std::vector<pollfd> fds;
    // The wakeFd goes first so its readiness can be checked at index 0 after poll returns.
    fds.push_back({loop->wakeFd, POLLIN, 0});
    for (const auto& source : loop->fdSources)
        fds.push_back({source->fd, POLLIN, 0});
    const int wakeFd = loop->wakeFd;
    lock.unlock();
    // Each poll lasts at most one second and is rounded up to whole milliseconds: 0.0004 s waits 1
    // ms, 5 s waits 1000 ms.
    const int milliseconds = static_cast<int>(std::ceil(std::clamp(seconds, 0.0, 1.0) * 1000.0));
    poll(fds.data(), fds.size(), milliseconds);
    uint64_t drained = 0;
    // Reading the eventfd resets its counter, so several wake-ups sent while the loop was busy
    // wake it only once.
    if (fds[0].revents & POLLIN) [[maybe_unused]]
        ssize_t got = read(wakeFd, &drained, sizeof drained);
    lock.lock();
}

// Loops of threads other than the main thread end with their thread.
struct ThreadLoop {
    __CFRunLoop* loop = nullptr;
    // Runs when the thread exits: every timer is detached under the lock and released after it is
    // unlocked, then the loop itself is released.
    ~ThreadLoop() {
        if (loop == nullptr) return;
        std::vector<__CFRunLoopTimer*> released;
        {
            std::lock_guard<std::mutex> lock(loopMutex());
            while (!loop->timers.empty())
                detachLocked(loop->timers.back(), released);
        }
        releaseAll(released);
        CFRelease(loop);
    }
};
// Holds the loop of this thread when it is not the main thread.
thread_local ThreadLoop threadLoop;

__CFRunLoop* mainLoop() {
    // Created constant on first use and never freed, so CFRunLoopGetMain hands out the same
    // pointer for the whole process.
    static __CFRunLoop* loop = new __CFRunLoop(true);
    return loop;
}

__CFRunLoop* currentLoop() {
    if (isMainThread()) return mainLoop();
    // Created on first use by this thread and owned by threadLoop.
    if (threadLoop.loop == nullptr) threadLoop.loop = new __CFRunLoop(false);
    return threadLoop.loop;
}

// Wait at most this long at a time, whatever the deadline.
constexpr double kMaxWaitSeconds = 3600.0;

} // namespace

// Destroy hook for loops; timers are not released here, since ThreadLoop detaches them before its
// final release.
void cfRunLoopDestroy(CFObject* object) {
    delete static_cast<__CFRunLoop*>(object);
}

// The release callback gets the info value that the retain callback returned when the timer was
// created.
void cfRunLoopTimerDestroy(CFObject* object) {
    auto* timer = static_cast<__CFRunLoopTimer*>(object);
    if (timer->context.release) timer->context.release(timer->context.info);
    delete timer;
}

extern "C" {

CF_CONSTANT_STRING(kCFRunLoopDefaultMode, "kCFRunLoopDefaultMode");
CF_CONSTANT_STRING(kCFRunLoopCommonModes, "kCFRunLoopCommonModes");

CFTypeID CFRunLoopGetTypeID(void) {
    return kCFTypeIDRunLoop;
}
CFTypeID CFRunLoopTimerGetTypeID(void) {
    return kCFTypeIDRunLoopTimer;
}

CFRunLoopRef CFRunLoopGetCurrent(void) {
    return currentLoop();
}
CFRunLoopRef CFRunLoopGetMain(void) {
    return mainLoop();
}

CFRunLoopRunResult CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds,
                                      Boolean returnAfterSourceHandled) {
    // A non-string mode returns kCFRunLoopRunFinished at once, as if the mode had nothing to run.
    if (!cfIsType(mode, kCFTypeIDString)) return kCFRunLoopRunFinished;
    __CFRunLoop* loop = currentLoop();
    const std::string_view modeName = cfStringView(mode);
    const auto start = std::chrono::steady_clock::now();
    // NaN or a negative time means a single pass; the cap of 1e9 seconds keeps the conversion to
    // clock ticks from overflowing.
    const double limit = std::isnan(seconds) || seconds < 0 ? 0.0 : std::min(seconds, 1e9);
    const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(limit));
    for (;;) {
        std::vector<__CFRunLoopTimer*> due;
        {
            std::lock_guard<std::mutex> lock(loopMutex());
            // A stop left from an earlier CFRunLoopStop, even one made while no loop was running,
            // ends this run at once and is consumed.
            if (loop->stopRequested) {
                loop->stopRequested = false;
                return kCFRunLoopRunStopped;
            }
            // Any fd source keeps the loop running whatever the mode, since sources are not tied
            // to modes.
            bool any = !loop->fdSources.empty();
            CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
            for (auto* timer : loop->timers) {
                if (!timerInMode(timer, modeName)) continue;
                any = true;
                // A timer in the mode keeps the loop running even while it is not yet due or is
                // already firing.
                if (timer->valid && !timer->firing && timer->nextFire <= now) due.push_back(timer);
            }
            if (!any) return kCFRunLoopRunFinished;
            // Due timers fire in order of their fire dates, then of their order values.
            // stable_sort keeps the loop's adding order when both are equal.
            std::stable_sort(
                due.begin(), due.end(), [](const __CFRunLoopTimer* a, const __CFRunLoopTimer* b) {
                    return a->nextFire != b->nextFire ? a->nextFire < b->nextFire : a->order < b->order;
                });
            // Retained so a timer invalidated or released by another thread stays alive until this
            // pass is done with it.
            for (auto* timer : due)
                CFRetain(timer);
        }
        // Fd callouts run before the timers on every pass and do not count as a handled source.
        serviceFileDescriptors(loop);
        bool handled = false;
        std::vector<__CFRunLoopTimer*> released;
        for (auto* timer : due) {
            {
                std::lock_guard<std::mutex> lock(loopMutex());
                // An earlier callout or another thread may have changed it meanwhile.
                if (!timer->valid || timer->loop != loop || timer->firing) continue;
                // Checked and set under one lock, so two threads never fire the same timer at
                // once.
                timer->firing = true;
            }
            if (timer->callout) timer->callout(timer, timer->context.info);
            // Only a fired timer makes the run return early when returnAfterSourceHandled is set.
            handled = true;
            std::lock_guard<std::mutex> lock(loopMutex());
            timer->firing = false;
            // A timer the callout invalidated is neither rescheduled nor detached twice.
            if (!timer->valid) continue;
            if (timer->interval > 0) {
                // Missed firings are dropped: the next date is the first one after now.
                CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
                CFAbsoluteTime next = timer->nextFire + timer->interval;
                // Example: nextFire 100, interval 10, now 135. 110 is not after 135, so next = 100
                // + 10 × (floor(3.5) + 1) = 140.
                if (next <= now)
                    next = timer->nextFire +
                           timer->interval * (std::floor((now - timer->nextFire) / timer->interval) + 1);
                // Guards against rounding leaving next at or before now; the timer then fires one
                // interval from now.
                if (!(next > now)) next = now + timer->interval;
                timer->nextFire = next;
            } else {
                // A one-shot timer is invalidated after its only firing and leaves the loop; its
                // reference is dropped below, outside the lock.
                timer->valid = false;
                detachLocked(timer, released);
            }
        }
        // Both lists are released outside the lock, since a last release may run a context's
        // release callback.
        releaseAll(released);
        releaseAll(due);
        if (handled && returnAfterSourceHandled) return kCFRunLoopRunHandledSource;

        std::unique_lock<std::mutex> lock(loopMutex());
        // A stop requested during the callouts is answered by the check at the top of the next
        // pass.
        if (loop->stopRequested) continue; // answered at the top
        // The deadline is checked only after a full pass, so a time of zero still runs one pass
        // before returning timed out.
        if (std::chrono::steady_clock::now() >= deadline) return kCFRunLoopRunTimedOut;
        // A wake-up that came in during the callouts starts a new pass without sleeping.
        if (loop->wakeRequested) {
            loop->wakeRequested = false;
            continue;
        }
        // Sleeps until the run's deadline or the latest moment any timer in this mode may still
        // fire, whichever comes first.
        double wait = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
        // A timer may run up to its tolerance late: the loop sleeps until the last moment, and any
        // other wake-up in between runs it together with whatever woke the loop.
        for (auto* timer : loop->timers)
            if (timer->valid && !timer->firing && timerInMode(timer, modeName))
                wait = std::min(wait, timer->nextFire + timer->tolerance - now);
        // A timer already overdue gives a wait of zero, and no wait is longer than an hour.
        wait = std::clamp(wait, 0.0, kMaxWaitSeconds);
        // With fd sources the loop must watch them, so it polls; otherwise it waits on the
        // condition variable, and with zero wait it goes straight to the next pass.
        if (!loop->fdSources.empty())
            pollLocked(loop, lock, wait);
        else if (wait > 0)
            loop->wake.wait_for(lock, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::duration<double>(wait)));
        // Whatever ended the wait, a pending wake-up has been served by it.
        loop->wakeRequested = false;
    }
}

void CFRunLoopStop(CFRunLoopRef rl) {
    if (rl == nullptr) return;
    std::lock_guard<std::mutex> lock(loopMutex());
    // The flag stays set until a run of this loop sees it, so a stop sent to an idle loop ends its
    // next run.
    rl->stopRequested = true;
    signalLocked(rl);
}

void CFRunLoopWakeUp(CFRunLoopRef rl) {
    if (rl == nullptr) return;
    std::lock_guard<std::mutex> lock(loopMutex());
    // A wake-up sent to a running loop makes it start a new pass instead of sleeping.
    rl->wakeRequested = true;
    signalLocked(rl);
}

void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode) {
    if (rl == nullptr || timer == nullptr || !cfIsType(mode, kCFTypeIDString)) return;
    // The catch covers allocation failures from std::string and the vectors; the timer is then
    // left unchanged.
    try {
        std::lock_guard<std::mutex> lock(loopMutex());
        // A timer belongs to one loop at a time and cannot come back once invalidated.
        if (!timer->valid || (timer->loop != nullptr && timer->loop != rl)) return;
        std::string name(cfStringView(mode));
        // Each mode is recorded once; adding the same timer and mode again only wakes the loop.
        if (std::find(timer->modes.begin(), timer->modes.end(), name) == timer->modes.end())
            timer->modes.push_back(name);
        // The loop takes one reference per timer, however many modes it is in.
        if (timer->loop == nullptr) {
            rl->timers.push_back(timer);
            CFRetain(timer);
            timer->loop = rl;
        }
        signalLocked(rl);
    } catch (const std::exception&) {
    }
}

void CFRunLoopRemoveTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode) {
    if (rl == nullptr || timer == nullptr || !cfIsType(mode, kCFTypeIDString)) return;
    std::vector<__CFRunLoopTimer*> released;
    {
        std::lock_guard<std::mutex> lock(loopMutex());
        // Only the loop the timer belongs to can remove it.
        if (timer->loop != rl) return;
        auto& modes = timer->modes;
        modes.erase(std::remove(modes.begin(), modes.end(), cfStringView(mode)), modes.end());
        // The loop lets go of the timer only when its last mode is removed.
        if (modes.empty()) detachLocked(timer, released);
    }
    releaseAll(released);
}

Boolean CFRunLoopContainsTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode) {
    if (rl == nullptr || timer == nullptr || !cfIsType(mode, kCFTypeIDString)) return false;
    std::lock_guard<std::mutex> lock(loopMutex());
    std::string_view name = cfStringView(mode);
    // Matches the mode exactly, and also the default mode for a timer added in the common modes.
    return timer->loop == rl &&
           (timerInMode(timer, name) ||
            std::find(timer->modes.begin(), timer->modes.end(), name) != timer->modes.end());
}

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags, CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context) {
    auto* timer = new (std::nothrow) __CFRunLoopTimer;
    if (timer == nullptr) return nullptr;
    timer->nextFire = fireDate;
    // A NaN, infinite, zero or negative interval makes a one-shot timer.
    timer->interval = std::isfinite(interval) && interval > 0 ? interval : 0.0;
    timer->order = order;
    timer->callout = callout;
    if (context) {
        timer->context = *context;
        // The stored info is whatever the retain callback returned, and that value is what
        // callouts and the release callback receive.
        if (context->retain) timer->context.info = const_cast<void*>(context->retain(context->info));
    }
    return timer;
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer) {
    if (timer == nullptr) return;
    std::vector<__CFRunLoopTimer*> released;
    {
        std::lock_guard<std::mutex> lock(loopMutex());
        // Invalidation cannot be undone: CFRunLoopAddTimer refuses invalid timers.
        timer->valid = false;
        detachLocked(timer, released);
    }
    // The loop's reference is dropped outside the lock; the caller's own reference stays.
    releaseAll(released);
}

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer) {
    if (timer == nullptr) return false;
    std::lock_guard<std::mutex> lock(loopMutex());
    return timer->valid;
}

void CFRunLoopTimerSetTolerance(CFRunLoopTimerRef timer, CFTimeInterval tolerance) {
    if (timer == nullptr) return;
    std::lock_guard<std::mutex> lock(loopMutex());
    // As the platform does: never negative, never more than the interval (when it repeats).
    tolerance = std::isnan(tolerance) || tolerance < 0.0 ? 0.0 : tolerance;
    // Example: interval 2 and tolerance 5 store 2. A one-shot timer keeps any non-negative
    // tolerance.
    if (timer->interval > 0.0) tolerance = std::min(tolerance, timer->interval);
    timer->tolerance = tolerance;
}

CFTimeInterval CFRunLoopTimerGetTolerance(CFRunLoopTimerRef timer) {
    if (timer == nullptr) return 0.0;
    std::lock_guard<std::mutex> lock(loopMutex());
    return timer->tolerance;
}

CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer) {
    if (timer == nullptr) return 0.0;
    std::lock_guard<std::mutex> lock(loopMutex());
    return timer->nextFire;
}

Boolean CFRunLoopAddFileDescriptor(CFRunLoopRef rl, int fd, CFRunLoopFileDescriptorCallBack callout,
                                   void* info) {
    if (rl == nullptr || fd < 0 || callout == nullptr) return false;
    try {
        // Allocated before the lock is taken; a failure is caught below and reported as false.
        auto source =
            std::make_shared<CFRunLoopFileDescriptorSource>(CFRunLoopFileDescriptorSource{fd, callout, info});
        std::lock_guard<std::mutex> lock(loopMutex());
        // The eventfd is created lazily with the first source; if that fails, the source is not
        // added.
        if (rl->wakeFd < 0) {
            rl->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            if (rl->wakeFd < 0) return false;
        }
        // The same fd and info may be added more than once; each entry is called on every pass.
        rl->fdSources.push_back(std::move(source));
        signalLocked(rl);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CFRunLoopRemoveFileDescriptor(CFRunLoopRef rl, int fd, void* info) {
    if (rl == nullptr) return;
    std::lock_guard<std::mutex> lock(loopMutex());
    auto& sources = rl->fdSources;
    for (auto it = sources.begin(); it != sources.end();) {
        // Every entry with this fd and info is removed, not only the first one.
        if ((*it)->fd == fd && (*it)->info == info) {
            (*it)->valid = false;
            it = sources.erase(it);
        } else {
            ++it;
        }
    }
    // Wakes the loop so its next poll no longer watches the removed descriptor.
    signalLocked(rl);
}

} // extern "C"
