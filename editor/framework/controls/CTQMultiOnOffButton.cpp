/*
 * Lays out a grid of cells that all draw from one two-frame bitmap, and maps the control's single
 * value to which cells are on. In radio mode the value counts 0 to N-1 and picks one cell; in mask
 * mode it counts 0 to 2^N-1 and each bit is one cell. The constructor falls back to radio above 24
 * cells. Drawing visits every grid place and hands it to the virtual drawCell. A click maps its
 * point through cellAt and writes the new value with applyEdit in a single step.
 */
#include "editor/framework/controls/CTQMultiOnOffButton.h"

#include <algorithm>
#include <cmath>

#include "editor/framework/controls/TQControlMath.h"
#include "vstgui/lib/cbitmap.h"

using namespace VSTGUI;

namespace TQEditorHelpers {
namespace {
// A mask value must stay exact in a float.
constexpr int32_t kMaxMaskCells = 24;
} // namespace

CTQMultiOnOffButton::CTQMultiOnOffButton(const CRect& size, IControlListener* controlListener,
                                         int32_t controlTag, CBitmap* bitmap, int32_t columns, int32_t rows,
                                         int32_t mode, bool reversed)
    : COnOffButton(size, controlListener, controlTag, bitmap), columns_(std::max(columns, 1)),
      rows_(std::max(rows, 1)),
      mode_(mode == kMask && std::max(columns, 1) * std::max(rows, 1) <= kMaxMaskCells ? kMask : kRadio),
      reversed_(reversed) {}

CTQMultiOnOffButton::CTQMultiOnOffButton(const CTQMultiOnOffButton& other)
    : COnOffButton(other), CTQExtendedControl(other), columns_(other.columns_), rows_(other.rows_),
      mode_(other.mode_), reversed_(other.reversed_) {}

double CTQMultiOnOffButton::valueSpan() const {
    // With 4 cells, the mask span is 15 and the radio span is 3.
    return mode_ == kMask ? std::ldexp(1.0, cellCount()) - 1 : cellCount() - 1;
}

int32_t CTQMultiOnOffButton::selectedIndex() const {
    // For a radio grid of 4 cells at value 0.67: 3*0.67 = 2.01 rounds to index 2.
    const double position = std::floor(valueSpan() * static_cast<double>(clampUnit(getValue())) + 0.5);
    return std::clamp(static_cast<int32_t>(position), 0, cellCount() - 1);
}

uint32_t CTQMultiOnOffButton::maskBits() const {
    // For 4 cells at value 0.333: floor(15*0.333+0.5) = 5, so bits 0 and 2 are on.
    return static_cast<uint32_t>(std::floor(valueSpan() * static_cast<double>(clampUnit(getValue())) + 0.5));
}

bool CTQMultiOnOffButton::isCellOn(int32_t index) const {
    if (mode_ == kMask) return ((maskBits() >> index) & 1u) != 0;
    return index == selectedIndex();
}

int32_t CTQMultiOnOffButton::cellAt(const CPoint& where) const {
    const CRect size = getViewSize();
    const double x = where.x - size.left, y = where.y - size.top;
    // Clamping keeps a point on the far edge, or outside the view, in a valid column; the row is
    // clamped the same way.
    int32_t column = std::clamp(static_cast<int32_t>(std::floor(columns_ * fractionOf(x, size.getWidth()))),
                                0, columns_ - 1);
    int32_t row =
        std::clamp(static_cast<int32_t>(std::floor(rows_ * fractionOf(y, size.getHeight()))), 0, rows_ - 1);
    // Reversed numbering counts from the bottom-right. In a 3x2 grid, the top-left point gives 2 +
    // 3*1 = 5.
    if (reversed_) {
        column = columns_ - 1 - column;
        row = rows_ - 1 - row;
    }
    return column + columns_ * row;
}

void CTQMultiOnOffButton::draw(CDrawContext* context) {
    if (CBitmap* bitmap = getDrawBackground()) {
        for (int32_t row = 0; row < rows_; ++row)
            for (int32_t column = 0; column < columns_; ++column) {
                // Uses the same reversal as cellAt, so the cell drawn at a place is the one a
                // click there toggles.
                const int32_t index = reversed_ ? (columns_ - 1 - column) + columns_ * (rows_ - 1 - row)
                                                : column + columns_ * row;
                drawCell(context, bitmap, index, column, row);
            }
    }
    drawOverlay(context);
    setDirty(false);
}

// Cells spread evenly from the first place to the last; a single column or row sits at the start.
void CTQMultiOnOffButton::drawCell(CDrawContext* context, CBitmap* bitmap, int32_t index, int32_t column,
                                   int32_t row) {
    const CRect size = getViewSize();
    // The upper half of the bitmap is the off look and the lower half is the on look.
    const CCoord cellHeight = bitmap->getHeight() / 2;
    // The first column sits at the left edge and the last at the right edge, with the spare width
    // shared out between them.
    const CCoord left =
        size.left + std::floor((size.getWidth() - bitmap->getWidth()) * fractionOf(column, columns_ - 1));
    const CCoord top = size.top + std::floor((size.getHeight() - cellHeight) * fractionOf(row, rows_ - 1));
    const CRect place(left, top, left + bitmap->getWidth(), top + cellHeight);
    bitmap->draw(context, place, CPoint(0, isCellOn(index) ? cellHeight : 0));
}

bool CTQMultiOnOffButton::hitTest(const CPoint& where, const Event& event) {
    return acceptsPoint(where) && COnOffButton::hitTest(where, event);
}

CMouseEventResult CTQMultiOnOffButton::onMouseDown(CPoint& where, const CButtonState& buttons) {
    CMouseEventResult result;
    if (handleCommonMouseDown(where, buttons, false, result)) return result;
    const int32_t index = cellAt(where);
    const double span = valueSpan();
    if (mode_ == kMask)
        applyEdit(static_cast<float>(fractionOf(maskBits() ^ (1u << index), span)));
    else
        applyEdit(static_cast<float>(fractionOf(index, span)));
    // The click is the whole gesture, so no move or up events are requested.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult CTQMultiOnOffButton::onMouseMoved(CPoint&, const CButtonState&) {
    return kMouseEventNotHandled;
}

CMouseEventResult CTQMultiOnOffButton::onMouseUp(CPoint&, const CButtonState&) {
    return kMouseEventNotHandled;
}

CMouseEventResult CTQMultiOnOffButton::onMouseCancel() {
    return kMouseEventNotHandled;
}

// The grid takes no keyboard input.
void CTQMultiOnOffButton::onKeyboardEvent(KeyboardEvent&) {}

} // namespace TQEditorHelpers
