/*
 * Runs the plug-in's VST3 editor inside a host built from test classes. TestFrame is the plug
 * frame and the Linux run loop where the view registers its file descriptors and timers.
 * RecordingHandler is the component handler that logs each edit. The test sets the frame, attaches
 * the view to an X11 test window, and drives the loop with TestFrame::until while the panel shows
 * and while xdotool moves the mouse; it then reads the edits back. knobPoint runs before the
 * plug-in exists and finds a spot on a continuous control using a separately built editor. Content
 * scaling is checked next, and removal last, since removal must empty the frame's handler and
 * timer lists.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../adapters_lv2/Reference.h"
#include "VST3TestHost.h"
#include "base/source/fobject.h"
#include "editor/X11TestWindow.h"
#include "editor/framework/TQEditorInterface.h"
#include "editor/framework/TQEditorRuntime.h"
#include "framework/effect/TQDefaultHostInterface.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "product/editor/VelmoranMCEditorMaker.h"

// The process environment, passed to posix_spawnp so xdotool sees the same display.
extern char** environ;

using namespace Steinberg;
using namespace Steinberg::Vst;

// The panel in a small VST3 host of our own: the host's window (an X11 parent), its plug frame with a
// Linux run loop (file descriptors and timers, run by the test), and its component handler, which
// records the edits the panel sends.

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// The frame also answers queries for the run loop through DEF_INTERFACE, so a view that asks its
// frame for IRunLoop gets this object.
class TestFrame : public FObject, public IPlugFrame, public Linux::IRunLoop {
public:
    // Records the size, then passes it straight to the view's onSize and returns the view's
    // answer.
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override {
        if (view == nullptr || newSize == nullptr) return kInvalidArgument;
        sizes.emplace_back(newSize->getWidth(), newSize->getHeight());
        return view->onSize(newSize);
    }
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler,
                                            Linux::FileDescriptor fd) override {
        // Duplicates are kept, and unregistering removes every entry for that handler.
        handlers.push_back({handler, fd});
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override {
        std::erase_if(handlers, [handler](const auto& h) { return h.first == handler; });
        return kResultTrue;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler,
                                     Linux::TimerInterval milliseconds) override {
        // The registration time counts as the last firing, so a timer first fires one interval
        // after it was registered.
        timers.push_back({handler, milliseconds, std::chrono::steady_clock::now()});
        return kResultTrue;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override {
        std::erase_if(timers, [handler](const auto& t) { return std::get<0>(t) == handler; });
        return kResultTrue;
    }

    // One round of the host's loop: wait a little for input, then every event handler (the X
    // connection keeps events poll cannot see) and every due timer.
    void round() {
        // Rebuilt each round from the registered descriptors; with none registered, poll just
        // waits the 10 ms.
        std::vector<pollfd> fds;
        for (const auto& [handler, fd] : handlers)
            fds.push_back({fd, POLLIN, 0});
        poll(fds.data(), fds.size(), 10);
        // Iterates a copy, so a handler that unregisters itself or another during onFDIsSet does
        // not disturb the loop. Every handler is called whether or not poll saw input.
        for (const auto& [handler, fd] : std::vector(handlers))
            handler->onFDIsSet(fd);
        const auto now = std::chrono::steady_clock::now();
        for (auto& [handler, interval, last] : timers) {
            // A timer fires at most once per round, and only when its interval has passed since
            // its last firing.
            if (now - last < std::chrono::milliseconds(interval)) continue;
            last = now;
            handler->onTimer();
        }
    }
    // Rounds until `done`, within a generous bound for a busy machine.
    bool until(const std::function<bool()>& done) {
        // done is checked after each round, so at least one round runs even when done is already
        // true.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            round();
            if (done()) return true;
        }
        return false;
    }
    // xdotool, with the loop running while it works.
    bool xdotool(std::vector<std::string> arguments) {
        // argv[0] is the program name. The strings' data pointers stay valid because arguments is
        // not changed after this.
        arguments.insert(arguments.begin(), "xdotool");
        std::vector<char*> argv;
        for (auto& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        // The executable is found through PATH; a failed spawn returns false without running any
        // round.
        if (posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return false;
        int status = 0;
        // WNOHANG keeps the wait from blocking, so rounds keep running while xdotool acts on the
        // panel. A child still running after the 60 s bound counts as failure.
        const bool ended = until([&] { return waitpid(child, &status, WNOHANG) == child; });
        // Success needs a normal exit with status 0.
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Every size passed to resizeView, latest last.
    std::vector<std::pair<int32, int32>> sizes;
    std::vector<std::pair<Linux::IEventHandler*, int>> handlers;
    // (handler, interval in ms, time of last firing).
    std::vector<
        std::tuple<Linux::ITimerHandler*, Linux::TimerInterval, std::chrono::steady_clock::time_point>>
        timers;

    OBJ_METHODS(TestFrame, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugFrame)
    DEF_INTERFACE(Linux::IRunLoop)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

class RecordingHandler : public FObject, public IComponentHandler {
public:
    // One call to the handler, kept in call order; value is meaningful only for perform.
    struct Edit {
        char kind; // 'b'egin, 'p'erform, 'e'nd
        ParamID id;
        double value;
    };
    tresult PLUGIN_API beginEdit(ParamID id) override {
        edits.push_back({'b', id, 0.0});
        return kResultOk;
    }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override {
        edits.push_back({'p', id, value});
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID id) override {
        edits.push_back({'e', id, 0.0});
        return kResultOk;
    }
    // Restart requests are accepted and not recorded.
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }

    std::vector<Edit> edits;

    OBJ_METHODS(RecordingHandler, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IComponentHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};
#pragma GCC diagnostic pop

// A point well inside the first continuous control on the panel, in window points, and its parameter.
std::pair<int32_t, std::pair<int, int>> knobPoint() {
    // Builds the panel from a reference effect outside any host and scans it every 2 points, row
    // by row. It looks for the first parameter with fewer than 2 steps whose point 12 points down
    // and right still maps to it. The result is -1 when nothing is found or the editor fails to
    // open.
    ReferenceEffect effect;
    TQDefaultHostInterface host(&*effect, nullptr);
    std::unique_ptr<TQEditorInterface> editor(makeVelmoranMCEditor(&*effect));
    editor->setHost(&host);
    if (!editor->open(nullptr)) return {-1, {0, 0}};
    ERect* rect = nullptr;
    editor->getRect(&rect);
    std::pair<int32_t, std::pair<int, int>> found{-1, {0, 0}};
    for (int y = rect->top; y < rect->bottom && found.first < 0; y += 2) {
        for (int x = rect->left; x < rect->right; x += 2) {
            const int32_t index = editor->getParameterAt(x, y);
            if (index < 0 || effect->getParameterSteps(index) >= 2) continue;
            if (editor->getParameterAt(x + 12, y + 12) != index) continue;
            found = {index, {x + 12, y + 12}};
            break;
        }
    }
    editor->close();
    editor->clearHost();
    return found;
}

} // namespace

// The host's view opens the panel in its window on its run loop; a knob dragged with the mouse
// reaches the host's component handler as begin, perform and end edit of the knob's parameter, and
// the plug-in holds the value the host was told.
TEST(VST3Editor, KnobDragReachesTheComponentHandler) {
    const std::string unavailable = windowTestsUnavailable();
    if (!unavailable.empty()) GTEST_SKIP() << "window test skipped: " << unavailable;
    // Resources come from the VST3 bundle's Contents/Resources, set before knobPoint builds its
    // editor.
    TQEditorHelpers::initEditorToolkit(std::string(VMC_VST3_BUNDLE) + "/Contents/Resources");
    const auto [parameter, point] = knobPoint();
    ASSERT_GE(parameter, 0) << "no continuous control on the panel";

    VST3Instance plugin;
    ASSERT_EQ(plugin.failure(), "");
    // owned takes over the new object's initial reference.
    auto handler = owned(new RecordingHandler);
    ASSERT_EQ(plugin.controller()->setComponentHandler(handler), kResultOk);
    IPtr<IPlugView> view = owned(plugin.controller()->createView(ViewType::kEditor));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_NE(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultTrue);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultTrue);
    EXPECT_GT(size.getWidth(), 0);
    // The panel reports a fixed size, and the test window is made exactly that size.
    EXPECT_EQ(view->canResize(), kResultFalse);

    X11TestWindow window(size.getWidth(), size.getHeight());
    ASSERT_TRUE(window.ok());
    auto frame = owned(new TestFrame);
    // The frame is set before attached, so the view can register with the run loop while
    // attaching; both lists are non-empty right after.
    ASSERT_EQ(view->setFrame(frame), kResultOk);
    ASSERT_EQ(view->attached(window.parentHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_FALSE(frame->timers.empty());
    EXPECT_FALSE(frame->handlers.empty());
    // Rounds run until the window is viewable; the 60 s bound turns a panel that never shows into
    // a failure.
    ASSERT_TRUE(frame->until([&] { return windowViewable(window.id(), 1); })) << "the panel never showed";

    const ParamID id = plugin.id(parameter);
    const double before = plugin.controller()->getParamNormalized(id);
    const std::string wid = std::to_string(window.id());
    const std::string x = std::to_string(point.first);
    ASSERT_TRUE(frame->xdotool({"mousemove", "--window", wid, x, std::to_string(point.second)}));
    ASSERT_TRUE(frame->xdotool({"mousedown", "1"}));
    for (int dy : {5, 10, 20, 30})
        ASSERT_TRUE(frame->xdotool({"mousemove", "--window", wid, x, std::to_string(point.second - dy)}));
    ASSERT_TRUE(frame->xdotool({"mouseup", "1"}));
    // Waits for an end edit; the size check below reports a drag that never arrived.
    frame->until([&] { return !handler->edits.empty() && handler->edits.back().kind == 'e'; });

    ASSERT_GE(handler->edits.size(), 3u) << "the drag never reached the host";
    EXPECT_EQ(handler->edits.front().kind, 'b');
    EXPECT_EQ(handler->edits.front().id, id);
    EXPECT_EQ(handler->edits.back().kind, 'e');
    EXPECT_EQ(handler->edits.back().id, id);
    // Tracks the last perform for the knob's id. It starts at the prior value, so a drag with no
    // perform at all fails the inequality.
    double last = before;
    for (const auto& edit : handler->edits)
        if (edit.kind == 'p' && edit.id == id) last = edit.value;
    EXPECT_NE(last, before);
    // The controller must hold exactly the last value sent to the host, compared with exact
    // equality.
    EXPECT_EQ(plugin.controller()->getParamNormalized(id), last);

    // The host's content scale sizes the panel anew, through the plug frame.
    auto scale = FUnknownPtr<IPlugViewContentScaleSupport>(view);
    ASSERT_TRUE(scale);
    // A factor of 2 doubles both sides, so a 700 × 450 panel asks for 1400 × 900 through
    // resizeView.
    EXPECT_EQ(scale->setContentScaleFactor(2.0f), kResultTrue);
    ASSERT_FALSE(frame->sizes.empty());
    EXPECT_EQ(frame->sizes.back(), std::make_pair(2 * size.getWidth(), 2 * size.getHeight()));
    ViewRect scaled;
    view->getSize(&scaled);
    EXPECT_EQ(scaled.getWidth(), 2 * size.getWidth());

    // Removal must unregister every timer and event handler from the frame.
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(frame->timers.empty());
    EXPECT_TRUE(frame->handlers.empty());
    // The frame and handler are detached before the test's references to them go away.
    view->setFrame(nullptr);
    plugin.controller()->setComponentHandler(nullptr);
}
