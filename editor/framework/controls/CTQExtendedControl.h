#pragma once

#include <cstdint>
#include <string>

#include "editor/framework/TQLearnCallback.h"
#include "editor/framework/controls/TQTintedBitmaps.h"
#include "vstgui/lib/cbuttonstate.h"
#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/controls/icontrollistener.h"
#include "vstgui/lib/crect.h"
#include "vstgui/lib/vstguifwd.h"

class TQEffectInterface;
class TQParameterLockExtensionInterface;

namespace TQEditorHelpers {

// What the framework adds to a VSTGUI control: the "Lock" context menu, MIDI-learn looks, the
// host's highlight marks, the lock icon, a transient value label, the dimmed look, a restricted
// hit area and the shared mouse model. Main thread only.
class CTQExtendedControl : public VSTGUI::IControlListener {
public:
    enum LearnLook : int32_t { kLookNormal = 0, kLookLearning = 1, kLookAssigned = 2, kLookUnassigned = 3 };

    CTQExtendedControl();
    CTQExtendedControl(const CTQExtendedControl& other);
    CTQExtendedControl& operator=(const CTQExtendedControl&) = delete;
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
    VSTGUI::CColor learnColour() const { return learnColour_; }
    VSTGUI::COptionMenu* contextMenu() const { return contextMenu_; }
    bool isWheelEnabled() const { return wheelEnabled_; }
    // Whether a right click opens the context menu (on unless switched off).
    void setContextMenuEnabled(bool on) { contextMenuEnabled_ = on; }
    bool isContextMenuEnabled() const { return contextMenuEnabled_; }
    // The label's text while it would be drawn, else empty.
    std::string visibleValueLabel();
    // The effect's text for a control value (with unit, quantised for stepped parameters).
    std::string displayTextForValue(float controlValue);

protected:
    // True when the point (in the parent's coordinates, as VSTGUI gives it) may start a click.
    bool acceptsPoint(const VSTGUI::CPoint& where) const;

    // The shared mouse-down rules. True when the click was dealt with here (`result` says how);
    // false when the class's own gesture should start: then the value-label flag is already set.
    bool handleCommonMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons, bool offersReset,
                               VSTGUI::CMouseEventResult& result);
    // Ends a drag in progress (mouse up, another button came down, or the mouse was cancelled):
    // the edit closes and the value label goes. True when there was one.
    virtual bool finishGesture();

    // One complete edit: begin, set (clamped), notify, end, redraw.
    void applyEdit(float value);
    // One wheel or key step of `delta`: one edit inside a wheel gesture; the label shows.
    void applyStep(float delta);
    float defaultControlValue();
    bool wheelAllowed();

    // The bitmap the look changes (dimming, learn looks); a class drawing another one overrides.
    virtual VSTGUI::CBitmap* lookBitmap();
    virtual void setLookBitmap(VSTGUI::CBitmap* bitmap);
    void updateLook();

    // The value a parameter gets from a control value (kTagInverted writes 1 - value).
    float parameterValueOf(float controlValue);
    bool isParameterControl();
    VSTGUI::CPoint toFramePoint(VSTGUI::CPoint where);

    bool hasHitArea_ = false;
    bool wheelEnabled_ = true;
    bool valueLabelEnabled_ = false;
    bool learnDisplay_ = false;
    bool contextMenuEnabled_ = true;

    VSTGUI::CControl* control_ = nullptr;
    TQEffectInterface* effect_ = nullptr;
    int32_t highlightState_ = 0;
    VSTGUI::CRect hitArea_;
    VSTGUI::CColor highlightColour_{255, 255, 255, 0};

    bool wheelGesture_ = false;
    bool dragging_ = false; // set by the classes that drag
    bool enabled_ = true;
    bool valueLabelFlag_ = false;

    double valueLabelWidth_ = 0.0;
    float valueLabelVerticalFactor_ = 0.0f;
    VSTGUI::CColor valueLabelBackground_{255, 255, 255, 0};
    VSTGUI::CColor valueLabelFrame_{255, 255, 255, 0};
    VSTGUI::CColor valueLabelText_{255, 255, 255, 0};

    VSTGUI::CBitmap* ownBitmap_ = nullptr; // kept while another look is shown
    VSTGUI::CBitmap* dimmedBitmap_ = nullptr;
    VSTGUI::CColor dimTint_{255, 255, 255, 0};

    VSTGUI::CBitmap* assignedBitmap_ = nullptr;
    VSTGUI::CBitmap* unassignedBitmap_ = nullptr;
    VSTGUI::CBitmap* learningBitmap_ = nullptr;
    int32_t learnLook_ = kLookNormal;
    VSTGUI::CColor learnColour_{255, 255, 255, 0};

    VSTGUI::CBitmap* lockIcon_ = nullptr;
    VSTGUI::COptionMenu* contextMenu_ = nullptr;
    int32_t cachedController_ = -1;
    CTQMidiControllerAssignmentOverlayInterface* learnCallback_ = nullptr;
    TQTintedBitmaps tintedBitmaps_;

private:
    TQParameterLockExtensionInterface* lockInterface();
    void drawHighlightMarks(VSTGUI::CDrawContext* context);
    void drawLockIcon(VSTGUI::CDrawContext* context, bool labelShown);
    bool drawValueLabel(VSTGUI::CDrawContext* context);
    void resetToggle();
    void releaseLookBitmaps();

    float previousValue_ = -1.0f; // the value before the last reset-click
};

} // namespace TQEditorHelpers
