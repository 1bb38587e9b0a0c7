#pragma once

#include <cstdint>

#include "editor/framework/controls/CTQExtendedControl.h"
#include "vstgui/lib/controls/ctextlabel.h"

namespace TQEditorHelpers {

// The parameter's value as text, dragged up and down to change it.
class CTQTextSlider : public VSTGUI::CTextLabel, public CTQExtendedControl {
public:
    static constexpr float kDefaultZoom = 4.0f;

    CTQTextSlider(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);
    CTQTextSlider(const CTQTextSlider& other);

    void setZoom(float zoom) { zoom_ = zoom; }
    float zoom() const { return zoom_; }
    // Value change per point of vertical travel.
    double dragRate(bool fine) const;
    float wheelStep(bool fine) const;

    using CTQExtendedControl::valueChanged;
    using VSTGUI::CTextLabel::valueChanged;

    void draw(VSTGUI::CDrawContext* context) override;
    using VSTGUI::CTextLabel::hitTest;
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::Event& event) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseCancel() override;
    void onMouseWheelEvent(VSTGUI::MouseWheelEvent& event) override;
    void onKeyboardEvent(VSTGUI::KeyboardEvent& event) override;

    CLASS_METHODS(CTQTextSlider, CTextLabel)

protected:
    ~CTQTextSlider() noexcept override = default;
    // Shows the effect's text for the current value (kept as it is without an effect).
    void updateText();

private:
    float stepBase() const;

    float zoom_ = kDefaultZoom;
    float startValue_ = 0.0f;
    VSTGUI::CPoint startPoint_;
};

} // namespace TQEditorHelpers
