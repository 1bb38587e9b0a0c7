/*
 * Declares the filmstrip slider. VSTGUI's vertical switch holds the value, frame count and bitmap,
 * and the mix-in adds the shared mouse rules, looks and overlay. Drag direction, travel fraction
 * and wheel zoom are plain settings read during each gesture, and the last three fields carry one
 * drag's geometry from mouse-down to each move.
 */
#pragma once

#include <cstdint>

#include "editor/framework/controls/CTQExtendedControl.h"
#include "vstgui/lib/controls/cswitch.h"

namespace TQEditorHelpers {

// A filmstrip switch dragged along one axis: a click jumps to the clicked position, the fine
// modifier moves a quarter as far.
class CTQAnimSlider : public VSTGUI::CVerticalSwitch, public CTQExtendedControl {
public:
    // moveTo treats any value other than kHorizontal as vertical.
    enum Direction : int32_t { kHorizontal = 1, kVertical = 2 };

    CTQAnimSlider(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag, int32_t frames,
                  VSTGUI::CBitmap* bitmap);
    CTQAnimSlider(const CTQAnimSlider& other);

    // The value is stored unchecked.
    void setDragDirection(int32_t direction) { direction_ = direction; }
    int32_t dragDirection() const { return direction_; }
    // The part of the frame's extent (height or width) the whole range is spread over, centred.
    void setTravelFraction(float fraction) { travelFraction_ = fraction; }
    float travelFraction() const { return travelFraction_; }
    // Only affects wheel steps when the frame count exceeds kFineGrainedFrameCount; the square
    // root is used.
    void setWheelZoom(float zoom) { wheelZoom_ = zoom; }
    float wheelZoom() const { return wheelZoom_; }
    int32_t frameCount() const { return frames_; }
    int32_t shownFrame() const;

    using CTQExtendedControl::valueChanged;
    using VSTGUI::CVerticalSwitch::valueChanged;

    void draw(VSTGUI::CDrawContext* context) override;
    using VSTGUI::CVerticalSwitch::hitTest;
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::Event& event) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseCancel() override;
    void onMouseWheelEvent(VSTGUI::MouseWheelEvent& event) override;
    void onKeyboardEvent(VSTGUI::KeyboardEvent& event) override;

    // VSTGUI's macro gives the class its copy through the copy constructor.
    CLASS_METHODS(CTQAnimSlider, CVerticalSwitch)

protected:
    // Reference-counted VSTGUI views are released with forget, not deleted directly.
    ~CTQAnimSlider() noexcept override = default;

private:
    VSTGUI::CCoord frameHeight() const;
    void moveTo(const VSTGUI::CPoint& where, bool fine);

    // At least 1.
    int32_t frames_;
    int32_t direction_ = kVertical;
    float travelFraction_ = 1.0f;
    float wheelZoom_ = 4.0f;

    // Set on mouse-down in the parent's coordinates and read by moveTo; zero travel disables
    // moves.
    double travel_ = 0.0;
    double offset_ = 0.0;
    double anchor_ = 0.0;
};

} // namespace TQEditorHelpers
