#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "editor/framework/TQEditorInterface.h"
#include "editor/framework/TQKeyboardHook.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/icontrollistener.h"

class TQMidiInterface;

namespace TQEditorHelpers {
class CTQExtendedControl;
class CTQMidiControllerAssignmentOverlayInterface;
} // namespace TQEditorHelpers

// Something called at the end of every idle refresh.
class TQIdleListener {
public:
    virtual ~TQIdleListener() = default;
    virtual void onEditorIdle() = 0;
};

// The framework's editor: owns the frame while open, binds controls to parameters by tag, sends
// gestures to the effect and host, refreshes controls on a 20 ms idle tick. Main thread only.
class TQEditorBase : public TQEditorInterface,
                     public VSTGUI::VSTGUIEditorInterface,
                     public VSTGUI::IControlListener {
public:
    explicit TQEditorBase(TQEffectInterface* effect);
    ~TQEditorBase() override;
    TQEditorBase(const TQEditorBase&) = delete;
    TQEditorBase& operator=(const TQEditorBase&) = delete;

    TQEffectInterface* getEffect() override;
    void setHost(TQHostInterface* host) override;
    void clearHost() override;
    void setKnobMode(int32_t mode) override;
    bool getRect(ERect** rect) override;
    bool open(void* parentView) override;
    bool isOpen() override;
    void close() override;
    int32_t onKeyDown(VstKeyCode& key) override;
    int32_t onKeyUp(VstKeyCode& key) override;
    bool onWheel(float distance) override;
    int32_t unusedInputQuery() override;
    void setEditorRect(const VSTGUI::CRect& rect) override;
    void idle() override;
    void refreshControls() override;
    bool unusedRefreshQuery() override;
    void setUIScale(float scale) override;
    float getScale() override;
    float getBaseScale() override;
    // The host's content scale (pixels per point of its screen), under the scale menu's choice.
    void setBaseScale(float scale);
    int32_t getParameterAt(double x, double y) override;
    void setParameterState(int32_t index, int32_t state) override;
    VSTGUI::CFrame* getFrame() const override;
    void setModifierKeys(uint32_t reset, uint32_t linear, uint32_t fine) override;
    void resetMidiAssignments() override;
    uint32_t editorFlags() override;
    bool hasToolbar() override;
    bool hasInfoBar() override;
    void setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void buildToolbar(VSTGUI::CFrame* frame, int32_t bypassParam, int32_t bankParam, int32_t textSliderParam,
                      int32_t extraButtonParam, VSTGUI::CView** leftControls,
                      VSTGUI::CView** rightControls) override;
    void addToolbarControl(VSTGUI::CView** list, int32_t tag, int32_t kind, const char* bitmapName,
                           bool bipolar) override;
    void addVersionSplash(VSTGUI::CViewContainer* container, const VSTGUI::CRect& clickArea,
                          const char* imageName, double pageY, double textX) override;
    void addControl(VSTGUI::CViewContainer* container, VSTGUI::CControl* control) override;
    void clearControls() override;
    bool onModifierClick(VSTGUI::CControl* control, int32_t buttons) override;
    void updateRect() override;
    int32_t bitmapScaleFactor() override;
    float controlValueToParameter(int32_t index, VSTGUI::CControl* control) override;
    void indicatorClicked(int32_t index, VSTGUI::CControl* control) override;
    void parameterToControl(int32_t index, VSTGUI::CControl* control) override;
    void meterToControl(int32_t index, VSTGUI::CControl* control) override;
    void lightToControl(int32_t index, VSTGUI::CControl* control) override;
    void indicatorToControl(int32_t index, VSTGUI::CControl* control) override;
    VSTGUI::CColor stateColour(int32_t state) override;
    void beginEdit(int32_t index) override;
    void automate(int32_t index, float value) override;
    void endEdit(int32_t index) override;
    void valueChanged(VSTGUI::CControl* control) override;
    void setMidiLearnMode(bool on) override;
    void applyScale(bool zoom) override;
    bool drawsAsynchronously() override;

    // VSTGUI's editor side.
    int32_t getKnobMode() const override;
    int32_t controlModifierClicked(VSTGUI::CControl* control, VSTGUI::CButtonState buttons) override;

    // The refresh hook for every parameter when any changed; the base does nothing with it.
    virtual void setParameter(int32_t index, float value);

    void addIdleListener(TQIdleListener* listener);
    void removeIdleListener(TQIdleListener* listener);

    TQHostInterface* host() const { return host_; }
    VSTGUI::CViewContainer* contentContainer() const { return content_; }
    VSTGUI::CView* toolbarContainer() const { return toolbar_; }
    TQEditorHelpers::CTQMidiControllerAssignmentOverlayInterface* overlay() const { return overlay_; }
    int32_t registeredControlCount() const { return static_cast<int32_t>(controls_.size()); }
    bool isEditing(int32_t index) const;
    VSTGUI::CBitmap* backgroundBitmap() const { return background_; }
    // The editor's size in points (toolbar and information bar included).
    VSTGUI::CRect editorRect() const { return rect_; }

protected:
    // The toolbar's and the information bar's height in points.
    static constexpr VSTGUI::CCoord kBarHeight = 24;
    // Editor flag: open at the UI scale stored in the preferences.
    static constexpr uint32_t kFlagApplyStoredScale = 0x08;
    // Opens a frame of the given size as this editor's frame; into the parent X11 window when
    // one is given, else as a headless frame for drawing.
    bool openFrame(void* parentView, const VSTGUI::CRect& size);
    // Loads the background image and sizes the editor after it.
    void loadBackground(const char* fileName);
    TQMidiInterface* midi();
    // Moves the frame's views into the content container below the toolbar.
    void placeViewsInContent(VSTGUI::CFrame* frame);
    void refreshBankButtons();
    void refreshLearnLooks(int32_t learnTarget);
    // Hides the MIDI assignment overlay and clears its target.
    virtual void hideOverlay();
    // The overlay shows its target's assignment again, next to where the target now is.
    void refreshOverlay();
    // The information bar, made on the first refresh after opening.
    void buildInformationBar();

    TQEffectInterface* effect_;
    TQHostInterface* host_ = nullptr;
    VSTGUI::CViewContainer* content_ = nullptr;
    VSTGUI::CView* toolbar_ = nullptr;
    VSTGUI::CView* infoBar_ = nullptr;

    struct ControlEntry {
        VSTGUI::CControl* control;
        VSTGUI::CColor initialFontColour;
    };
    std::list<ControlEntry> controls_;
    // Bank buttons without a parameter: they show the current bank.
    std::vector<VSTGUI::CControl*> bankButtons_;

    int32_t parameterCount_;
    std::vector<uint8_t> editFlags_;
    uint32_t lastRefresh_ = 0;
    VSTGUI::CControl* lastTouched_ = nullptr;
    uint32_t lastTouchedTime_ = 0;
    int32_t lastChangeCount_ = -1;
    float baseScale_ = 1.0f;
    float uiScale_ = 1.0f;
    int32_t knobMode_ = 2;
    TQEditorHelpers::TQKeyboardHook keyboardHook_;
    std::vector<TQIdleListener*> idleListeners_;
    TQEditorHelpers::CTQMidiControllerAssignmentOverlayInterface* overlay_ = nullptr;
    VSTGUI::CView* overlayView_ = nullptr;
    VSTGUI::CBitmap* background_ = nullptr;
    ERect erect_{};
    VSTGUI::CRect rect_;
    bool hasWindow_ = false;
};
