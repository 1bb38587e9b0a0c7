/*
 * Tests how a Cocoa view, the unit's adapter and the test editor stay linked and how they come
 * apart. Each test points the shared editor settings at its own log, creates units from the
 * in-process test components and makes views with initWithAudioUnit. The adapter keeps a close
 * callback keyed by each view's pointer. Whether the view is released first, the unit is disposed
 * first or closeUI is called more than once, each editor must log close, clearHost and destroyed
 * exactly once in that order.
 */
#include <gtest/gtest.h>

#include "ViewUnits.h"
#include "editor/X11TestWindow.h"

namespace {

// The teardown record that one editor leaves in the log.
const std::vector<std::string> kClosed = {"close", "clearHost", "destroyed"};

class ViewLifecycle : public ::testing::Test {
protected:
    // The settings are process-wide, so they are pointed at this test's log and reset afterwards;
    // otherwise a later unit would write to a log that no longer exists.
    void SetUp() override { testEditorSettings() = {&log, 1024, 600, 1.0f}; }
    void TearDown() override { testEditorSettings() = {}; }

    // The preferred size only applies when no editor is created.
    static VMC_COCOA_VIEW_CLASS* makeView(AudioUnit unit, NSSize preferred = {400, 300}) {
        return VMC_COCOA_VIEW_CLASS::initWithAudioUnit(unit, preferred, 0);
    }

    EditorLog log;
};

TEST_F(ViewLifecycle, WithoutAnAdapterTheViewIsEmptyAtThePreferredSize) {
    TestUnit plain(plainComponent());
    // A null unit and a unit that does not answer the adapter property both give an empty view at
    // the preferred size, and the empty log shows no editor was made.
    for (AudioUnit unit : {static_cast<AudioUnit>(nullptr), plain.get()}) {
        ViewHandle view(makeView(unit, {320, 240}));
        ASSERT_NE(view.get(), nullptr);
        EXPECT_EQ(view->getAUAdapter(), nullptr);
        EXPECT_EQ(view->editor(), nullptr);
        EXPECT_FALSE(view->hasIdleTimer());
        EXPECT_EQ(view->frame().size.width, 320);
        EXPECT_EQ(view->frame().size.height, 240);
        EXPECT_TRUE(view->isFlipped());
    }
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(ViewLifecycle, AnOpenViewTakesTheEditorsSizeTimesItsScaleAndRunsItsIdle) {
    // The frame is the editor's 1024×600 points times scale 2, giving 2048×1200, instead of the
    // preferred 400×300.
    testEditorSettings().scale = 2.0f;
    TestUnit unit(testEditorComponent());
    ViewHandle view(makeView(unit.get()));
    ASSERT_EQ(view->getAUAdapter(), unit.adapter());
    ASSERT_NE(view->editor(), nullptr);
    EXPECT_NE(view->editor()->getFrame(), nullptr);
    EXPECT_EQ(view->frame().size.width, 2048);
    EXPECT_EQ(view->frame().size.height, 1200);
    EXPECT_TRUE(unit.adapter()->hasCloseViewCallback(view.get()));
    ASSERT_TRUE(view->hasIdleTimer());
    // Every 0.04 s on the main run loop.
    EXPECT_TRUE(runLoopUntil([&] { return log.idles >= 3; })) << log.idles << " idle calls";
}

TEST_F(ViewLifecycle, AUnitWithoutEditorLeavesTheViewLinkedUntilItCloses) {
    // Without a log, createEditor returns null, yet the view is still tied to the adapter through
    // its close callback until closeUI.
    testEditorSettings().log = nullptr;
    TestUnit unit(testEditorComponent());
    ViewHandle view(makeView(unit.get(), {320, 240}));
    EXPECT_EQ(view->getAUAdapter(), unit.adapter());
    EXPECT_EQ(view->editor(), nullptr);
    EXPECT_FALSE(view->hasIdleTimer());
    EXPECT_EQ(view->frame().size.width, 320);
    EXPECT_TRUE(unit.adapter()->hasCloseViewCallback(view.get()));
    view->closeUI();
    EXPECT_FALSE(unit.adapter()->hasCloseViewCallback(view.get()));
}

TEST_F(ViewLifecycle, ReleasingTheViewClosesEverythingBeforeTheUnitGoes) {
    TestUnit unit(testEditorComponent());
    ViewHandle view(makeView(unit.get()));
    AUAdapter* adapter = unit.adapter();
    // The view pointer is kept only as a lookup key, since the view is gone after release.
    const void* key = view.get();
    view.release();
    EXPECT_EQ(log.calls, kClosed);
    EXPECT_FALSE(adapter->hasCloseViewCallback(key));
    const int idles = log.idles;
    // Pumping the main run loop for 0.1 s gives the 0.04 s timer time to fire about twice; an
    // unchanged count shows it stopped with the view.
    pumpMainRunLoop(0.1);
    EXPECT_EQ(log.idles, idles); // the timer went with the view
    unit.dispose();              // touches no view
    EXPECT_EQ(log.calls, kClosed);
}

TEST_F(ViewLifecycle, DestroyingTheUnitFirstClosesTheEditorAtOnce) {
    TestUnit unit(testEditorComponent());
    ViewHandle view(makeView(unit.get()));
    // Disposing the unit first closes the editor and cuts the view's link straight away, so
    // releasing the view afterwards adds nothing to the log.
    unit.dispose();
    EXPECT_EQ(log.calls, kClosed);
    EXPECT_EQ(view->getAUAdapter(), nullptr);
    EXPECT_EQ(view->editor(), nullptr);
    EXPECT_FALSE(view->hasIdleTimer());
    view.release();
    EXPECT_EQ(log.calls, kClosed);
}

TEST_F(ViewLifecycle, CloseUITwiceIsHarmless) {
    TestUnit unit(testEditorComponent());
    ViewHandle view(makeView(unit.get()));
    view->closeUI();
    // The second closeUI finds nothing left to close, so the log holds a single teardown.
    view->closeUI();
    view.release();
    EXPECT_EQ(log.calls, kClosed);
}

TEST_F(ViewLifecycle, TwoViewsOnOneUnitEachKeepTheirOwnCloseCallback) {
    TestUnit unit(testEditorComponent());
    AUAdapter* adapter = unit.adapter();
    ViewHandle first(makeView(unit.get()));
    ViewHandle second(makeView(unit.get()));
    EXPECT_TRUE(adapter->hasCloseViewCallback(first.get()));
    EXPECT_TRUE(adapter->hasCloseViewCallback(second.get()));

    // The first view going takes only its own callback with it.
    first.release();
    EXPECT_EQ(log.calls, kClosed);
    EXPECT_TRUE(adapter->hasCloseViewCallback(second.get()));

    // The unit going closes the second view's editor too: its timer has no effect left to call.
    unit.dispose();
    // One teardown per view: the first from releasing the first view, the second from disposing
    // the unit.
    EXPECT_EQ(log.calls, std::vector<std::string>(
                             {"close", "clearHost", "destroyed", "close", "clearHost", "destroyed"}));
    EXPECT_EQ(second->editor(), nullptr);
    EXPECT_FALSE(second->hasIdleTimer());
}

TEST_F(ViewLifecycle, TheEditorResizesTheViewThroughItsHostInterface) {
    TestUnit unit(testEditorComponent());
    ViewHandle view(makeView(unit.get()));
    view->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    auto* editor = dynamic_cast<TQEditorBase*>(view->editor());
    ASSERT_NE(editor, nullptr);
    TQHostInterface* host = editor->host();
    ASSERT_NE(host, nullptr);
    // Every other request reaches the adapter's own interface.
    EXPECT_EQ(host->GetPlugInFormat(), 1);

    // At scale 1 the requested size becomes the frame exactly, with the origin kept at 0 and the
    // autoresizing mask left as set.
    ASSERT_TRUE(host->ResizeEditor(1536, 900));
    EXPECT_EQ(view->frame().size.width, 1536);
    EXPECT_EQ(view->frame().size.height, 900);
    EXPECT_EQ(view->frame().origin.x, 0);
    EXPECT_EQ(view->autoresizingMask(), NSViewWidthSizable | NSViewHeightSizable);
}

} // namespace
