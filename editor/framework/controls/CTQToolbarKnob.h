#pragma once

#include "editor/framework/controls/CTQAnimKnob.h"

namespace TQEditorHelpers {

// The toolbar's knob: an icon with a small value arc to its right, 24 points high.
class CTQToolbarKnob : public CTQAnimKnob {
public:
    static constexpr double kHeight = 24.0;
    static constexpr double kIconMargin = 21.6; // each side of the icon

    CTQToolbarKnob(const VSTGUI::CPoint& origin, VSTGUI::IControlListener* listener, int32_t tag,
                   VSTGUI::CBitmap* icon, const VSTGUI::CColor& colour, bool bipolar);
    CTQToolbarKnob(const CTQToolbarKnob& other) = default;

    bool isBipolar() const { return bipolar_; }
    VSTGUI::CColor colour() const { return colour_; }
    float wheelStep(bool fine) const override;
    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(CTQToolbarKnob, CTQAnimKnob)

protected:
    ~CTQToolbarKnob() noexcept override = default;
    void drawKnob(VSTGUI::CDrawContext* context) override;

private:
    void drawArc(VSTGUI::CDrawContext* context);

    VSTGUI::CColor colour_;
    bool bipolar_;
};

} // namespace TQEditorHelpers
