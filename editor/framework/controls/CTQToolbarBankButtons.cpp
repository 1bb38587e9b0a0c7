/*
 * Draws a single row of bank cells from a horizontal strip and reuses the radio behaviour of the
 * grid button. Each cell's width is the whole view width split evenly across the banks, and a
 * cell's source x in the strip is that width times its bank index.
 */
#include "editor/framework/controls/CTQToolbarBankButtons.h"

#include <cmath>

#include "editor/framework/controls/TQControlMath.h"
#include "vstgui/lib/cbitmap.h"

using namespace VSTGUI;

namespace TQEditorHelpers {

CTQToolbarBankButtons::CTQToolbarBankButtons(const CRect& size, IControlListener* controlListener,
                                             int32_t controlTag, CBitmap* strip, int32_t bankCount)
    : CTQMultiOnOffButton(size, controlListener, controlTag, strip, bankCount, 1, kRadio, false) {}

CCoord CTQToolbarBankButtons::cellWidth() const {
    // A view 120.7 wide with 4 banks gives 120/4 = 30.
    return std::floor(getViewSize().getWidth()) / columns_;
}

// A single bank's cell sits at the start of the row.
void CTQToolbarBankButtons::drawCell(CDrawContext* context, CBitmap* strip, int32_t index, int32_t column,
                                     int32_t) {
    const CRect size = getViewSize();
    const CCoord width = cellWidth();
    const CCoord rowHeight = strip->getHeight() / 2;
    const CCoord left = size.left + std::floor((size.getWidth() - width) * fractionOf(column, columns_ - 1));
    const CRect place(left, size.top, left + width, size.top + rowHeight);
    // With a 30-point cell, bank 2 when on reads from the strip at (60, rowHeight).
    strip->draw(context, place, CPoint(index * width, isCellOn(index) ? rowHeight : 0));
}

} // namespace TQEditorHelpers
