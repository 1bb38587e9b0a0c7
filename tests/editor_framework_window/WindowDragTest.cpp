/*
 * Opens the editor inside a test window, adds a knob and drags it upward with xdotool, then checks
 * the calls the recording host saw and how far the parameter moved. The test skips itself when
 * windowTestsUnavailable gives a reason. It runs the loop until the editor's window is viewable,
 * and again until the host's last entry is the gesture's endTouch.
 */
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "editor/EditorTestEffect.h"
#include "editor/EmptyImage.h"
#include "editor/HeadlessEditor.h"
#include "editor/X11TestWindow.h"
#include "editor/framework/TQEditorRuntime.h"
#include "editor/framework/controls/CTQAnimKnob.h"

using namespace VSTGUI;

TEST(EditorWindow, AKnobDraggedWithTheMouseReachesTheHost) {
    const std::string unavailable = windowTestsUnavailable();
    if (!unavailable.empty()) GTEST_SKIP() << "window test skipped: " << unavailable;
    TQEditorHelpers::initEditorToolkit("");

    X11TestWindow window(200, 100);
    ASSERT_TRUE(window.ok());
    EditorTestEffect effect;
    RecordingEditorHost host(&effect);
    HeadlessEditor editor(&effect, 200, 100);
    editor.setHost(&host);
    ASSERT_TRUE(editor.open(window.parentHandle()));
    EXPECT_TRUE(editor.isOpen());
    // The knob spans 70..130 by 20..80, so the point (100, 50) used below is its centre.
    auto* knob = new TQEditorHelpers::CTQAnimKnob(CRect(70, 20, 130, 80), &editor, 0, 31, emptyImage());
    editor.addControl(editor.getFrame(), knob);
    editor.finishOpen();
    // The mouse reaches the knob once the editor's window inside the test window can be seen.
    ASSERT_TRUE(runLoopUntil([&] { return windowViewable(window.id(), 1); })) << "the editor never showed";

    const std::string id = std::to_string(window.id());
    const float before = effect.getParameter(0);
    ASSERT_TRUE(runXdotool({"mousemove", "--window", id, "100", "50"}));
    ASSERT_TRUE(runXdotool({"mousedown", "1"}));
    // The pointer climbs from y = 50 to y = 20 in four steps, thirty points in all.
    for (int y : {45, 40, 30, 20})
        ASSERT_TRUE(runXdotool({"mousemove", "--window", id, "100", std::to_string(y)}));
    ASSERT_TRUE(runXdotool({"mouseup", "1"}));
    ASSERT_TRUE(runLoopUntil([&] {
        const std::vector<std::string> sequence = host.sequence();
        return !sequence.empty() && sequence.back() == "endTouch 0";
    })) << "the gesture never ended";

    // Every click is first offered to the host (which declines here); the gesture follows.
    std::vector<std::string> calls;
    // rfind at position 0 matches only at the start, so this drops each entry that begins with
    // contextClick.
    for (const std::string& call : host.sequence())
        if (call.rfind("contextClick", 0) != 0) calls.push_back(call);
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0], "beginTouch 0");
    EXPECT_EQ(calls[1], "beginEdit 0");
    EXPECT_EQ(calls[2], "automate 0");
    EXPECT_EQ(calls[calls.size() - 2], "endEdit 0");
    EXPECT_EQ(calls.back(), "endTouch 0");
    // Thirty points up of a 166.7-point travel.
    EXPECT_NEAR(effect.getParameter(0) - before, 30.0 / (200.0 * 300.0 / 360.0), 0.01);
    editor.close();
    pumpMainRunLoop(0.05);
}
