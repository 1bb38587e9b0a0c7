/*
 * Checks that an audio-unit view opens its editor inside a child X window of the host's window,
 * and leaves the editor unopened when there is no parent it can join. Each test installs editor
 * settings with a shared call log in SetUp and clears them in TearDown. The log records the order
 * of editor calls when the view is released. Window facts come from the X server through
 * geometryOf, which runLoopUntil polls, since the view's requests reach the server on their own
 * schedule.
 */
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>

#include "ViewUnits.h"
#include "editor/X11TestWindow.h"

namespace {

// The server's answer about one window: exists stays false if the geometry request fails, and
// parent stays 0 if the tree query fails.
struct Geometry {
    bool exists = false;
    int width = 0, height = 0;
    uint32_t parent = 0;
};

// What the X server says of a window, through the test's own connection.
Geometry geometryOf(uint32_t window) {
    Geometry result;
    // With no connection the result keeps exists false, which is also what the destruction check
    // in the second test waits for.
    if (xcb_connection_t* connection = queryConnection()) {
        if (auto* geometry =
                xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr)) {
            // parent is filled in separately by the tree query below, so a window whose tree query
            // fails still reports its size.
            result = {true, geometry->width, geometry->height, 0};
            // xcb replies are allocated by the library and released with free.
            std::free(geometry);
        }
        if (auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr)) {
            result.parent = tree->parent;
            std::free(tree);
        }
    }
    return result;
}

class ViewWindow : public ::testing::Test {
protected:
    // The editor's 300 by 200 here is the size the second test expects the child window to take,
    // not the view's frame.
    void SetUp() override { testEditorSettings() = {&log, 300, 200, 1.0f}; }
    void TearDown() override { testEditorSettings() = {}; }
    EditorLog log;
};

// With no X server, or a window id that names nothing, the view has no window to open into.
TEST_F(ViewWindow, AParentWindowThatCannotBeJoinedLeavesTheEditorUnopened) {
    TestUnit unit(testEditorComponent());
    // The view's frame stays 320 wide even though no window was made.
    ViewHandle view(VMC_COCOA_VIEW_CLASS::initWithAudioUnit(unit.get(), {320, 240}, 0x7FFFFFF0));
    EXPECT_EQ(view->window(), 0u);
    ASSERT_NE(view->editor(), nullptr);
    EXPECT_FALSE(view->editor()->isOpen());
    EXPECT_FALSE(view->hasIdleTimer());
    EXPECT_EQ(view->frame().size.width, 320);
    // The editor never opened, so releasing the view logs no "close".
    view.release();
    EXPECT_EQ(log.calls, std::vector<std::string>({"clearHost", "destroyed"}));
}

TEST_F(ViewWindow, TheViewOwnsAChildWindowOfTheHostsWindowThatFollowsItsFrame) {
    const std::string unavailable = windowTestsUnavailable();
    if (!unavailable.empty()) GTEST_SKIP() << "window test skipped: " << unavailable;
    X11TestWindow host(400, 300);
    ASSERT_TRUE(host.ok());
    TestUnit unit(testEditorComponent());
    // The 10 by 10 frame does not set the child's size; the child takes the editor's 300 by 200.
    ViewHandle view(VMC_COCOA_VIEW_CLASS::initWithAudioUnit(unit.get(), {10, 10}, host.id()));
    const uint32_t own = view->window();
    ASSERT_NE(own, 0u);
    ASSERT_TRUE(view->editor()->isOpen());
    // The server answers this test's own connection: it waits until the view's requests have landed.
    Geometry geometry;
    EXPECT_TRUE(runLoopUntil([&] {
        geometry = geometryOf(own);
        return geometry.exists && geometry.parent == host.id() && geometry.width == 300;
    }));
    EXPECT_EQ(geometry.parent, host.id());
    EXPECT_EQ(geometry.width, 300);
    EXPECT_EQ(geometry.height, 200);

    auto* editor = dynamic_cast<TQEditorBase*>(view->editor());
    // The resize comes from the editor's host side, and the view's own window must follow it to
    // 450 by 250.
    ASSERT_TRUE(editor->host()->ResizeEditor(450, 250));
    EXPECT_TRUE(runLoopUntil([&] {
        geometry = geometryOf(own);
        return geometry.width == 450 && geometry.height == 250;
    }));
    EXPECT_EQ(geometry.width, 450);
    EXPECT_EQ(geometry.height, 250);

    view.release();
    // The window vanishing from the server shows that the view destroyed it on release; the log
    // shows close before clearHost.
    EXPECT_TRUE(runLoopUntil([&] { return !geometryOf(own).exists; })) << "the view's window outlived it";
    EXPECT_EQ(log.calls, std::vector<std::string>({"close", "clearHost", "destroyed"}));
}

} // namespace
