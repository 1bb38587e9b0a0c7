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

// The framework's editor interface, in slot order. Every operation runs on the main thread, which
// may block (the note after each; see TQEffectInterface.h); meters and lights reach it through the
// effect's atomics.
class TQEditorInterface {
public:
    virtual ~TQEditorInterface() = default;
    virtual TQEffectInterface* getEffect() = 0;                                         // main; may block
    virtual void setHost(TQHostInterface* host) = 0;                                    // main; may block
    virtual void clearHost() = 0;                                                       // main; may block
    virtual void setKnobMode(int32_t mode) = 0;                                         // main; may block
    virtual bool getRect(ERect** rect) = 0;                                             // main; may block
    virtual bool open(void* parentView) = 0;                                            // main; may block
    virtual bool isOpen() = 0;                                                          // main; may block
    virtual void close() = 0;                                                           // main; may block
    virtual int32_t onKeyDown(VstKeyCode& key) = 0;                                     // main; may block
    virtual int32_t onKeyUp(VstKeyCode& key) = 0;                                       // main; may block
    virtual bool onWheel(float distance) = 0;                                           // main; may block
    virtual int32_t reservedQuery() = 0;                                                // main; may block
    virtual void setEditorRect(const VSTGUI::CRect& rect) = 0;                          // main; may block
    virtual void idle() = 0;                                                            // main; may block
    virtual void refreshControls() = 0;                                                 // main; may block
    virtual bool reservedTrue() = 0;                                                    // main; may block
    virtual void setUIScale(float scale) = 0;                                           // main; may block
    virtual float getScale() = 0;                                                       // main; may block
    virtual float getBaseScale() = 0;                                                   // main; may block
    virtual int32_t getParameterAt(double x, double y) = 0;                             // main; may block
    virtual void setParameterState(int32_t index, int32_t state) = 0;                   // main; may block
    virtual VSTGUI::CFrame* getFrame() const = 0;                                       // main; may block
    virtual void setModifierKeys(uint32_t reset, uint32_t linear, uint32_t fine) = 0;   // main; may block
    virtual void resetMidiAssignments() = 0;                                            // main; may block
    virtual uint32_t editorFlags() = 0;                                                 // main; may block
    virtual bool hasToolbar() = 0;                                                      // main; may block
    virtual bool hasInfoBar() = 0;                                                      // main; may block
    virtual void setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0; // main; may block
    virtual void buildToolbar(VSTGUI::CFrame* frame, int32_t bypassParam, int32_t bankParam,
                              int32_t textSliderParam, int32_t extraButtonParam, VSTGUI::CView** leftControls,
                              VSTGUI::CView** rightControls) = 0; // main; may block
    // kind 0: on/off button (2 frames), kind 1: toolbar knob. `list` is a null-terminated array
    // with room for one more entry.
    virtual void addToolbarControl(VSTGUI::CView** list, int32_t tag, int32_t kind, const char* bitmapName,
                                   bool bipolar) = 0; // main; may block
    virtual void addVersionSplash(VSTGUI::CViewContainer* container, const VSTGUI::CRect& clickArea,
                                  const char* imageName, double pageY, double textX) = 0; // main; may block
    virtual void addControl(VSTGUI::CViewContainer* container,
                            VSTGUI::CControl* control) = 0;                              // main; may block
    virtual void clearControls() = 0;                                                    // main; may block
    virtual bool onModifierClick(VSTGUI::CControl* control, int32_t buttons) = 0;        // main; may block
    virtual void updateRect() = 0;                                                       // main; may block
    virtual int32_t bitmapScaleFactor() = 0;                                             // main; may block
    virtual float controlValueToParameter(int32_t index, VSTGUI::CControl* control) = 0; // main; may block
    virtual void indicatorClicked(int32_t index, VSTGUI::CControl* control) = 0;         // main; may block
    virtual void parameterToControl(int32_t index, VSTGUI::CControl* control) = 0;       // main; may block
    virtual void meterToControl(int32_t index, VSTGUI::CControl* control) = 0;           // main; may block
    virtual void lightToControl(int32_t index, VSTGUI::CControl* control) = 0;           // main; may block
    virtual void indicatorToControl(int32_t index, VSTGUI::CControl* control) = 0;       // main; may block
    virtual VSTGUI::CColor stateColour(int32_t state) = 0;                               // main; may block
    virtual void beginEdit(int32_t index) = 0;                                           // main; may block
    virtual void automate(int32_t index, float value) = 0;                               // main; may block
    virtual void endEdit(int32_t index) = 0;                                             // main; may block
    virtual void valueChanged(VSTGUI::CControl* control) = 0;                            // main; may block
    virtual void setMidiLearnMode(bool on) = 0;                                          // main; may block
    virtual void applyScale(bool zoom) = 0;                                              // main; may block
    virtual bool drawsAsynchronously() = 0;                                              // main; may block
};
