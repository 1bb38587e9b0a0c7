#pragma once

#include "editor/framework/controls/CTQMultiOnOffButton.h"

namespace TQEditorHelpers {

// One row of bank buttons drawn from one strip: a cell per bank side by side, the off look above
// and the on look below.
class CTQToolbarBankButtons : public CTQMultiOnOffButton {
public:
    CTQToolbarBankButtons(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag,
                          VSTGUI::CBitmap* strip, int32_t bankCount);
    CTQToolbarBankButtons(const CTQToolbarBankButtons& other) = default;

    int32_t bankCount() const { return columns_; }
    VSTGUI::CCoord cellWidth() const;

    CLASS_METHODS(CTQToolbarBankButtons, CTQMultiOnOffButton)

protected:
    ~CTQToolbarBankButtons() noexcept override = default;
    void drawCell(VSTGUI::CDrawContext* context, VSTGUI::CBitmap* strip, int32_t index, int32_t column,
                  int32_t row) override;
};

} // namespace TQEditorHelpers
