#pragma once

#include "editor/framework/controls/CTQTextSlider.h"

namespace TQEditorHelpers {
namespace TQVectorStyleHelpers {

// The toolbar's text slider: its text colour is its own colour laid over the toolbar blue.
class CTQToolbarTextSlider : public TQEditorHelpers::CTQTextSlider {
public:
    static constexpr uint8_t kToolbarBlue[3] = {14, 150, 204};

    CTQToolbarTextSlider(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag,
                         const VSTGUI::CColor& colour);
    CTQToolbarTextSlider(const CTQToolbarTextSlider& other) = default;

    void setColour(const VSTGUI::CColor& colour);
    VSTGUI::CColor colour() const { return colour_; }
    // The opaque text colour: each channel (own * alpha + blue * (255 - alpha)) / 255.
    VSTGUI::CColor blendedTextColour() const;

    void draw(VSTGUI::CDrawContext* context) override;

    CLASS_METHODS(CTQToolbarTextSlider, CTQTextSlider)

protected:
    ~CTQToolbarTextSlider() noexcept override = default;

private:
    VSTGUI::CColor colour_;
};

} // namespace TQVectorStyleHelpers
} // namespace TQEditorHelpers
