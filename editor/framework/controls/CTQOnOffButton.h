/*
 * Declares the clickable frame button. It relies on VSTGUI's on/off button for value storage and
 * hit testing, adds the shared extended-control behaviour, and keeps its own frame count plus the
 * state index that setValue derives.
 */
#pragma once

#include <cstdint>

#include "editor/framework/controls/CTQExtendedControl.h"
#include "vstgui/lib/controls/cbuttons.h"

namespace TQEditorHelpers {

// A button that toggles (two frames) or steps through its states (more frames) on a click.
class CTQOnOffButton : public VSTGUI::COnOffButton, public CTQExtendedControl {
public:
    CTQOnOffButton(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag,
                   VSTGUI::CBitmap* bitmap, int32_t frames = 2);
    CTQOnOffButton(const CTQOnOffButton& other);

    int32_t frameCount() const { return frames_; }
    // The index computed by the last setValue; the copy constructor carries it over.
    int32_t stateIndex() const { return state_; }

    using CTQExtendedControl::valueChanged;
    using VSTGUI::COnOffButton::valueChanged;

    void setValue(float value) override;
    void draw(VSTGUI::CDrawContext* context) override;
    using VSTGUI::COnOffButton::hitTest;
    bool hitTest(const VSTGUI::CPoint& where, const VSTGUI::Event& event) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseCancel() override;
    void onKeyboardEvent(VSTGUI::KeyboardEvent& event) override;

    CLASS_METHODS(CTQOnOffButton, COnOffButton)

protected:
    ~CTQOnOffButton() noexcept override = default;

private:
    int32_t frames_;
    // Stays 0 until the first setValue.
    int32_t state_ = 0;
};

} // namespace TQEditorHelpers
