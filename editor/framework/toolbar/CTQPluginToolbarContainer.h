#pragma once

#include <memory>
#include <vector>

#include "editor/framework/toolbar/CAutoLayoutContainerView.h"
#include "editor/framework/toolbar/CTQPluginToolbarLayout.h"
#include "framework/effect/TQEffectTypes.h"

class TQEditorBase;
class TQEffectInterface;

namespace TQEditorHelpers {
namespace TQVectorStyleHelpers {
class CTQUIScalingOptionMenu;
class CTQToolbarTextSlider;
} // namespace TQVectorStyleHelpers

class CTQOnOffButton;
class CTQToolbarBankButtons;

// The 24-point bar above the panel: bypass, undo and redo, banks with copy, paste and reset,
// the editor size, MIDI learn, and the product's own controls.
class CTQPluginToolbarContainer : public VSTGUI::CAutoLayoutContainerView {
public:
    static constexpr double kHeight = 24;
    // Effect feature flags that decide the content.
    static constexpr uint32_t kFlagNoBypassButton = kTQFeatureNoBypass;
    static constexpr uint32_t kFlagUndo = kTQFeatureUndo;
    static constexpr uint32_t kFlagMidiLearn = kTQFeatureMidiMapping;
    static constexpr uint32_t kFlagMidiFull = kTQFeatureGenerator;
    // Editor flags.
    static constexpr uint32_t kEditorScaleMenu = 0x08;
    static constexpr uint32_t kEditorCompact = 0x10;

    CTQPluginToolbarContainer(TQEditorBase* editor, TQEffectInterface* effect, double width);

    // Creates the standard controls and places the product's (null-terminated lists, may be null).
    void build(int32_t bypassParam, int32_t bankParam, int32_t textSliderParam, int32_t extraButtonParam,
               VSTGUI::CView** leftControls, VSTGUI::CView** rightControls);
    // Adds a control (registered with the editor later) or a plain view to a group.
    void addToolbarView(int32_t group, VSTGUI::CView* view, bool registered, int32_t position = -1);
    void addSpacer(double width, int32_t position = -1);
    void layout() override;

    // A toolbar action for this control, carried out; false when it is an ordinary control.
    bool handleAction(VSTGUI::CControl* control);
    // The controls to register with the editor.
    const std::vector<VSTGUI::CControl*>& controlsToRegister() const { return registered_; }
    CTQPluginToolbarLayout& toolbarLayout() { return *layout_; }

    CTQOnOffButton* bypassButton() const { return bypass_; }
    CTQToolbarBankButtons* bankButtons() const { return banks_; }
    VSTGUI::CKickButton* undoButton() const { return undo_; }
    VSTGUI::CKickButton* redoButton() const { return redo_; }
    VSTGUI::CKickButton* copyButton() const { return copy_; }
    VSTGUI::CKickButton* pasteButton() const { return paste_; }
    VSTGUI::CKickButton* resetButton() const { return reset_; }
    TQVectorStyleHelpers::CTQUIScalingOptionMenu* scaleMenu() const { return scaleMenu_; }
    CTQOnOffButton* midiLearnButton() const { return midiLearn_; }
    VSTGUI::CKickButton* allNotesOffButton() const { return allNotesOff_; }
    CTQOnOffButton* extraButton() const { return extra_; }
    TQVectorStyleHelpers::CTQToolbarTextSlider* textSlider() const { return textSlider_; }

    CLASS_METHODS_NOCOPY(CTQPluginToolbarContainer, CAutoLayoutContainerView)

private:
    VSTGUI::CKickButton* makeKickButton(const char* image);

    TQEditorBase* editor_;
    TQEffectInterface* effect_;
    std::shared_ptr<CTQPluginToolbarLayout> layout_;
    std::vector<VSTGUI::CControl*> registered_;
    CTQOnOffButton* bypass_ = nullptr;
    CTQToolbarBankButtons* banks_ = nullptr;
    TQVectorStyleHelpers::CTQUIScalingOptionMenu* scaleMenu_ = nullptr;
    VSTGUI::CKickButton* undo_ = nullptr;
    VSTGUI::CKickButton* redo_ = nullptr;
    VSTGUI::CKickButton* copy_ = nullptr;
    VSTGUI::CKickButton* paste_ = nullptr;
    VSTGUI::CKickButton* reset_ = nullptr;
    CTQOnOffButton* midiLearn_ = nullptr;
    VSTGUI::CKickButton* allNotesOff_ = nullptr;
    CTQOnOffButton* extra_ = nullptr;
    TQVectorStyleHelpers::CTQToolbarTextSlider* textSlider_ = nullptr;
};

// A built-in image by name, through the bitmap cache (null when the library has none).
VSTGUI::CBitmap* builtInImage(const char* name);

} // namespace TQEditorHelpers
