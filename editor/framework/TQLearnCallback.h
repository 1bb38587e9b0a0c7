#pragma once

namespace VSTGUI {
class CView;
}

namespace TQEditorHelpers {

// What an extended control calls when it becomes the MIDI learn target: the assignment
// overlay places itself next to the control.
class CTQMidiControllerAssignmentOverlayInterface {
public:
    virtual ~CTQMidiControllerAssignmentOverlayInterface() = default;
    virtual void setTarget(VSTGUI::CView* control) = 0;
};

} // namespace TQEditorHelpers
