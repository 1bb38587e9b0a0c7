/*
 * Declares a filmstrip knob that inherits frame drawing and edit reporting from VSTGUI's CAnimKnob
 * and shared click handling from CTQExtendedControl. Public setters tune its travel angle and drag
 * sensitivity. The protected fields hold those settings for subclasses, and the private fields
 * hold the state of one drag, set at mouse down and read on each move. dragLength and wheelStep
 * are virtual, so subclasses can change sensitivity without touching the gesture code.
 */
#pragma once

#include <cstdint>

#include "editor/framework/controls/CTQExtendedControl.h"
#include "vstgui/lib/controls/cknob.h"

namespace TQEditorHelpers {

// A filmstrip knob: linear or circular drags, fine drags, wheel and key steps, reset-click.
class CTQAnimKnob : public VSTGUI::CAnimKnob, public CTQExtendedControl {
public:
    // Points of mouse travel for one full turn. dragLength scales it by the share of a turn the
    // range covers.
    static constexpr double kDefaultDragFactor = 200.0;
    static constexpr float kDefaultRangeAngle = 5.235988f; // 300 degrees
    // Multiplies the drag length for fine drags, and its square root scales fine-grained wheel
    // steps.
    static constexpr float kDefaultZoomFactor = 4.0f;

    CTQAnimKnob(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag, int32_t frames,
                VSTGUI::CBitmap* bitmap);
    CTQAnimKnob(const CTQAnimKnob& other);

    // The knob turns clockwise through `radians` with the gap of its travel centred at the bottom.
    void setKnobRangeAngle(float radians);
    // Returns the unsigned range as last set, not the base class's negated range.
    float knobRangeAngle() const { return rangeAngle_; }
    void setDragFactor(double factor) { dragFactor_ = factor; }
    double dragFactor() const { return dragFactor_; }
    int32_t frameCount() const { return frames_; }
    // Returns the frame index the current value selects, after any inverse-bitmap flip.
    int32_t shownFrame() const;
    // Points of mouse travel for the whole range.
    virtual double dragLength(bool fine) const;
    virtual float wheelStep(bool fine) const;

    using CTQExtendedControl::valueChanged;
    using VSTGUI::CAnimKnob::valueChanged;

    void draw(VSTGUI::CDrawContext* context) override;
    using VSTGUI::CAnimKnob::hitTest;
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::Event& event) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseCancel() override;
    void onMouseWheelEvent(VSTGUI::MouseWheelEvent& event) override;
    void onKeyboardEvent(VSTGUI::KeyboardEvent& event) override;

    // Registers the class with VSTGUI's type query and copy machinery under CAnimKnob.
    CLASS_METHODS(CTQAnimKnob, CAnimKnob)

protected:
    // The destructor is protected, so instances are released through VSTGUI's reference counting
    // rather than deleted directly.
    ~CTQAnimKnob() noexcept override = default;
    // Draws the knob's own picture; the overlay follows.
    virtual void drawKnob(VSTGUI::CDrawContext* context);

    // Always at least 1.
    int32_t frames_;
    double dragFactor_ = kDefaultDragFactor;
    float rangeAngle_ = kDefaultRangeAngle;

private:
    void startDrag(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons);
    float linearDragValue(const VSTGUI::CPoint& where, bool fine);
    float circularDragValue(const VSTGUI::CPoint& where);
    double pointAngle(const VSTGUI::CPoint& where) const;
    double valueForAngle(double angle) const;

    // Chosen once per drag in startDrag.
    bool linearDrag_ = true;
    bool relativeCircular_ = false;
    bool fineDrag_ = false;
    // The value the linear drag measures from. It is shifted when the fine modifier changes
    // mid-drag.
    float startValue_ = 0.0f;
    VSTGUI::CPoint startPoint_;
    // Drag length in points currently in force for the linear path.
    double dragPoints_ = 0.0;
    // The pointer angle and value after the last move. The circular path works from these:
    // relative mode for its increment, absolute mode to refuse wrapping across the gap.
    double lastAngle_ = 0.0;
    float lastValue_ = 0.0f;
};

} // namespace TQEditorHelpers
