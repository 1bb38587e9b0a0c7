#pragma once

#include <cstdint>

#include "editor/framework/TQLearnCallback.h"
#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/controls/icontrollistener.h"
#include "vstgui/lib/crect.h"
#include "vstgui/lib/vstguifwd.h"

class TQEffectInterface;

namespace TQEditorHelpers {

// What the framework adds to a VSTGUI control: the "Lock" context menu, MIDI-learn looks, the
// host's highlight marks, the lock icon, a transient value label, the dimmed look, a restricted
// hit area and the shared mouse model. Main thread only.
class CTQExtendedControl : public VSTGUI::IControlListener {
public:
    enum LearnLook : int32_t { kLookNormal = 0, kLookLearning = 1, kLookAssigned = 2, kLookUnassigned = 3 };

    CTQExtendedControl();
    CTQExtendedControl(const CTQExtendedControl& other);
    ~CTQExtendedControl() noexcept override;

    // The context menu's entry.
    void valueChanged(VSTGUI::CControl* control) override;

    virtual void setHitArea(const VSTGUI::CRect& area);
    virtual void setHighlightState(int32_t state, const VSTGUI::CColor& colour);
    virtual void setValueLabel(const VSTGUI::CColor& background, const VSTGUI::CColor& frame,
                               const VSTGUI::CColor& text, double width, float verticalFactor);
    virtual bool isValueLabelFlag() const;
    virtual void setValueLabelFlag();
    virtual void clearValueLabelFlag();
    virtual void showLearnDisplay();
    virtual void hideLearnDisplay();
    virtual bool hasLearnDisplay();
    // Re-reads the controller assigned to the parameter; true when it changed.
    virtual bool learnAssignmentChanged();
    virtual void setWheelEnabled(bool on);
    virtual bool isWheelGesture() const;
    virtual void beginWheelGesture();
    virtual void endWheelGesture();
    virtual void drawOverlay(VSTGUI::CDrawContext* context);
    virtual void undim();
    virtual void dim(const VSTGUI::CColor& tint);
    virtual bool isEnabled() const;
    virtual void setLearnBitmaps(VSTGUI::CBitmap* assigned, VSTGUI::CBitmap* unassigned,
                                 VSTGUI::CBitmap* learning);
    virtual void setLearnLook(int32_t look);
    virtual void setLearnState(bool learnModeOn, bool isTarget);
    virtual void setLocked(bool on);
    virtual bool isLocked();
    virtual void showContextMenu(const VSTGUI::CPoint& framePoint);
    virtual void setLearnCallback(CTQMidiControllerAssignmentOverlayInterface* overlay);
    virtual void forgetController();
    virtual bool ensureReady();

    // Read access for the editor and tests.
    int32_t highlightState() const;
    int32_t learnLook() const;
    int32_t cachedController() const;
    bool hasHitArea() const;
    VSTGUI::CRect hitArea() const; // relative to the control's rectangle
    VSTGUI::CBitmap* dimmedBitmap() const;
    VSTGUI::CControl* control();
    TQEffectInterface* effect();

protected:
    // ... implementation fields and helpers (mouse model, reset toggle, edits) live here.
};

} // namespace TQEditorHelpers
