#pragma once

#include <cstdint>

#include "editor/framework/controls/CTQExtendedControl.h"
#include "vstgui/lib/controls/cbuttons.h"

namespace TQEditorHelpers {

// A grid of buttons drawn from one two-frame bitmap (off above, on below): either one of them is
// on (radio) or each is one bit of the value (mask).
class CTQMultiOnOffButton : public VSTGUI::COnOffButton, public CTQExtendedControl {
public:
    enum Mode : int32_t { kRadio = 0, kMask = 1 };

    CTQMultiOnOffButton(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag,
                        VSTGUI::CBitmap* bitmap, int32_t columns, int32_t rows, int32_t mode = kRadio,
                        bool reversed = false);
    CTQMultiOnOffButton(const CTQMultiOnOffButton& other);

    int32_t columns() const { return columns_; }
    int32_t rows() const { return rows_; }
    int32_t mode() const { return mode_; }
    bool isReversed() const { return reversed_; }
    // Radio: the selected button; mask: the bits that are on.
    int32_t selectedIndex() const;
    uint32_t maskBits() const;
    bool isCellOn(int32_t index) const;
    // The button number under a point (the parent's coordinates), counted as the grid numbers it.
    int32_t cellAt(const VSTGUI::CPoint& where) const;

    using CTQExtendedControl::valueChanged;
    using VSTGUI::COnOffButton::valueChanged;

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

    CLASS_METHODS(CTQMultiOnOffButton, COnOffButton)

protected:
    ~CTQMultiOnOffButton() noexcept override = default;
    // Draws button `index` (the grid's numbering) at grid place column, row.
    virtual void drawCell(VSTGUI::CDrawContext* context, VSTGUI::CBitmap* bitmap, int32_t index,
                          int32_t column, int32_t row);
    int32_t cellCount() const { return columns_ * rows_; }
    // The largest value the grid's value counts to: radio N - 1, mask 2^N - 1.
    double valueSpan() const;

    int32_t columns_;
    int32_t rows_;
    int32_t mode_;
    bool reversed_;
};

} // namespace TQEditorHelpers
