#pragma once

#include <vector>

#include "editor/framework/TQLearnCallback.h"
#include "editor/framework/toolbar/CAutoLayoutContainerView.h"
#include "vstgui/lib/controls/icontrollistener.h"

class TQEffectInterface;

namespace TQEditorHelpers {
namespace TQVectorStyleHelpers {

// Shown next to the control being learned: the parameter's name, its controller ("CC: 7") and
// a button that removes the assignment. Never covers the toolbar, the information bar or the
// views it is told to keep clear of.
class CTQMidiControllerAssignmentOverlay : public VSTGUI::CAutoLayoutContainerView,
                                           public CTQMidiControllerAssignmentOverlayInterface,
                                           public VSTGUI::IControlListener {
public:
    explicit CTQMidiControllerAssignmentOverlay(TQEffectInterface* effect);

    void setTarget(VSTGUI::CView* control) override;
    void layout() override;
    void valueChanged(VSTGUI::CControl* control) override;

    // Refreshes the texts and size from the target's parameter.
    void update();
    // Moves next to the target, inside the frame and clear of the bars and the kept views.
    void place();
    void keepClearOf(VSTGUI::CView* view);

    VSTGUI::CView* target() const { return target_; }
    VSTGUI::CTextLabel* nameLabel() const { return name_; }
    VSTGUI::CTextLabel* controllerLabel() const { return controller_; }
    VSTGUI::CKickButton* removeButton() const { return remove_; }

    CLASS_METHODS_NOCOPY(CTQMidiControllerAssignmentOverlay, CAutoLayoutContainerView)

private:
    int32_t targetController() const;

    TQEffectInterface* effect_;
    VSTGUI::CView* target_ = nullptr;
    VSTGUI::CRect lastTargetRect_;
    std::vector<VSTGUI::CView*> keepClear_;
    VSTGUI::CTextLabel* name_;
    VSTGUI::CTextLabel* controller_;
    VSTGUI::CKickButton* remove_;
};

} // namespace TQVectorStyleHelpers
} // namespace TQEditorHelpers
