#pragma once

#include <cstdint>

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/vstguifwd.h"
#include "vstgui/lib/vstkeycode.h"

class TQEffectInterface;
class TQHostInterface;

// The editor rectangle as hosts take it.
struct ERect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// The framework's editor interface, in slot order (hosts see the slots: add nothing between them).
// Every operation runs on the main thread and may block; meters and lights reach the editor through
// the effect's atomics.
class TQEditorInterface {
public:
    virtual ~TQEditorInterface() = default;

    // ---- Effect and host ----
    virtual TQEffectInterface* getEffect() = 0;
    virtual void setHost(TQHostInterface* host) = 0;
    virtual void clearHost() = 0;
    virtual void setKnobMode(int32_t mode) = 0;

    // ---- Window ----
    virtual bool getRect(ERect** rect) = 0;
    virtual bool open(void* parentView) = 0;
    virtual bool isOpen() = 0;
    virtual void close() = 0;

    // ---- Keys and wheel ----
    virtual int32_t onKeyDown(VstKeyCode& key) = 0;
    virtual int32_t onKeyUp(VstKeyCode& key) = 0;
    virtual bool onWheel(float distance) = 0;
    // Answers 0; nothing asks. It keeps its slot so that the later ones stay where hosts look.
    virtual int32_t unusedInputQuery() = 0;

    // ---- Drawing and refresh ----
    virtual void setEditorRect(const VSTGUI::CRect& rect) = 0;
    virtual void idle() = 0;
    virtual void refreshControls() = 0;
    // Answers true; nothing asks. It keeps its slot.
    virtual bool unusedRefreshQuery() = 0;

    // ---- Scale ----
    virtual void setUIScale(float scale) = 0;
    virtual float getScale() = 0;
    virtual float getBaseScale() = 0;

    // ---- Controls under the pointer, their state colours, modifier keys, MIDI assignments ----
    virtual int32_t getParameterAt(double x, double y) = 0;
    virtual void setParameterState(int32_t index, int32_t state) = 0;
    virtual VSTGUI::CFrame* getFrame() const = 0;
    virtual void setModifierKeys(uint32_t reset, uint32_t linear, uint32_t fine) = 0;
    virtual void resetMidiAssignments() = 0;

    // ---- Layout: toolbar, information bar, splash ----
    virtual uint32_t editorFlags() = 0;
    virtual bool hasToolbar() = 0;
    virtual bool hasInfoBar() = 0;
    virtual void setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void buildToolbar(VSTGUI::CFrame* frame, int32_t bypassParam, int32_t bankParam,
                              int32_t textSliderParam, int32_t extraButtonParam, VSTGUI::CView** leftControls,
                              VSTGUI::CView** rightControls) = 0;
    // kind 0: on/off button (2 frames), kind 1: toolbar knob. `list` is a null-terminated array
    // with room for one more entry.
    virtual void addToolbarControl(VSTGUI::CView** list, int32_t tag, int32_t kind, const char* bitmapName,
                                   bool bipolar) = 0;
    virtual void addVersionSplash(VSTGUI::CViewContainer* container, const VSTGUI::CRect& clickArea,
                                  const char* imageName, double pageY, double textX) = 0;

    // ---- Registered controls ----
    virtual void addControl(VSTGUI::CViewContainer* container, VSTGUI::CControl* control) = 0;
    virtual void clearControls() = 0;
    virtual bool onModifierClick(VSTGUI::CControl* control, int32_t buttons) = 0;
    virtual void updateRect() = 0;
    virtual int32_t bitmapScaleFactor() = 0;

    // ---- Values between controls and the effect ----
    virtual float controlValueToParameter(int32_t index, VSTGUI::CControl* control) = 0;
    virtual void indicatorClicked(int32_t index, VSTGUI::CControl* control) = 0;
    virtual void parameterToControl(int32_t index, VSTGUI::CControl* control) = 0;
    virtual void meterToControl(int32_t index, VSTGUI::CControl* control) = 0;
    virtual void lightToControl(int32_t index, VSTGUI::CControl* control) = 0;
    virtual void indicatorToControl(int32_t index, VSTGUI::CControl* control) = 0;
    virtual VSTGUI::CColor stateColour(int32_t state) = 0;

    // ---- Gestures, MIDI learn, zoom ----
    virtual void beginEdit(int32_t index) = 0;
    virtual void automate(int32_t index, float value) = 0;
    virtual void endEdit(int32_t index) = 0;
    virtual void valueChanged(VSTGUI::CControl* control) = 0;
    virtual void setMidiLearnMode(bool on) = 0;
    virtual void applyScale(bool zoom) = 0;
    virtual bool drawsAsynchronously() = 0;
};
