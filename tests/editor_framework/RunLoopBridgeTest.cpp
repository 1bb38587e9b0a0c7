#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#include "corefoundation/CFTestHelpers.h"
#include "editor/framework/TQRunLoopBridge.h"
#include "sdk/corefoundation/CFRunLoop.h"

// The toolkit's handler interfaces have no virtual destructor; these handlers are never deleted
// through them.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace {

struct CountingHandler : VSTGUI::X11::IEventHandler {
    int calls = 0;
    void onEvent() override { ++calls; }
};
struct CountingTimer : VSTGUI::X11::ITimerHandler {
    int fired = 0;
    void onTimer() override { ++fired; }
};

} // namespace

TEST(RunLoopBridge, HandlersRunOnInputOrNowAndThenAndTimersFireOnTheMainLoop) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    auto bridge = TQEditorHelpers::mainRunLoopBridge();
    CountingHandler handler;
    CountingTimer timer;
    ASSERT_TRUE(bridge->registerEventHandler(fds[0], &handler));
    EXPECT_FALSE(bridge->registerEventHandler(fds[0], &handler));
    ASSERT_TRUE(bridge->registerTimer(10, &timer));

    // Nothing readable: the handler runs on the first round and then on every fifth (for what the
    // toolkit may have queued where poll cannot see it), not on every round.
    for (int round = 0; round < 10; ++round)
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.0, false);
    EXPECT_EQ(handler.calls, 2);
    EXPECT_TRUE(runLoopUntil([&] { return timer.fired >= 3; })) << timer.fired << " firings";
    // Input: the next round runs it.
    const int quiet = handler.calls;
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.0, false);
    EXPECT_EQ(handler.calls, quiet + 1);

    EXPECT_TRUE(bridge->unregisterEventHandler(&handler));
    EXPECT_TRUE(bridge->unregisterTimer(&timer));
    EXPECT_FALSE(bridge->unregisterTimer(&timer));
    const int calls = handler.calls;
    const int fired = timer.fired;
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
    EXPECT_EQ(handler.calls, calls);
    EXPECT_EQ(timer.fired, fired);
    close(fds[0]);
    close(fds[1]);
}

TEST(RunLoopBridge, AReadableDescriptorWakesAWaitingLoop) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    struct Reader : VSTGUI::X11::IEventHandler {
        int fd;
        bool gotByte = false;
        void onEvent() override {
            char byte;
            if (read(fd, &byte, 1) == 1) {
                gotByte = true;
                CFRunLoopStop(CFRunLoopGetMain());
            }
        }
    } reader;
    reader.fd = fds[0];
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    auto bridge = TQEditorHelpers::mainRunLoopBridge();
    ASSERT_TRUE(bridge->registerEventHandler(fds[0], &reader));
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(write(fds[1], "x", 1), 1);
    });
    // Without a wake-up it would time out after ten seconds instead of being stopped.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false), kCFRunLoopRunStopped);
    writer.join();
    EXPECT_TRUE(reader.gotByte);
    bridge->unregisterEventHandler(&reader);
    close(fds[0]);
    close(fds[1]);
}
