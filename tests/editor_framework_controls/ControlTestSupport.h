#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/EditorEvents.h"
#include "editor/EditorTestEffect.h"
#include "editor/HeadlessEditor.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/controls/ccontrol.h"

// Filmstrips painted pixel by pixel, the same on every machine: a knob (a disc with a pointer
// turning through 300 degrees) and a switch (a lit bar that climbs with the frame).
VSTGUI::CBitmap* makeKnobStrip(int32_t frames, double size);
VSTGUI::CBitmap* makeSwitchStrip(int32_t frames, double width, double frameHeight);
// A two-frame button bitmap: dark above (off), bright below (on).
VSTGUI::CBitmap* makeButtonBitmap(double width, double height);

// An open headless editor of the framework with the test effect and a recording host (Audio
// Unit format: reset is Alt, fine is Shift, no linear modifier).
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers the control with the editor (the editor sets its value from the parameter).
    template <typename Control> Control* add(Control* control) {
        editor->addControl(editor->getFrame(), control);
        return control;
    }
    VSTGUI::CFrame* frame() { return editor->getFrame(); }
    static VSTGUI::CPoint centreOf(VSTGUI::CControl* control) { return control->getViewSize().getCenter(); }
    int32_t edits() const { return host.count("beginEdit"); }
    float lastAutomated() const;

    // Modifiers that hold the editor's masks.
    static VSTGUI::Modifiers fineKey();
    static VSTGUI::Modifiers resetKey();

    EditorTestEffect effect;
    RecordingEditorHost host{&effect};
    std::unique_ptr<HeadlessEditor> editor;
};
