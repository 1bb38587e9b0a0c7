// The bank controls: the bank strips and the copy, paste and reset buttons, as words and as symbols.
#include <cmath>
#include <numbers>

#include "editor/framework/artwork/TQIconArtwork.h"
#include "editor/framework/artwork/TQIconStyle.h"

namespace TQArtwork {
namespace {

constexpr double kLetterSize = 11;
constexpr double kWordSize = 8.5;
constexpr double kWordTracking = 0.9;

// Four cells side by side, off row above the on row; an on cell is an accent key with a dark letter.
void bankStrip(cairo_t* cairo, double cellWidth, double keyWidth) {
    const char* const letters[] = {"A", "B", "C", "D"};
    for (int row = 0; row < 2; ++row) {
        for (int cell = 0; cell < 4; ++cell) {
            const double left = cell * cellWidth, top = row * kCell;
            const double centreX = left + cellWidth / 2, centreY = top + kCell / 2;
            if (row == 1) {
                roundedRectangle(cairo, centreX - keyWidth / 2, top + 4, centreX + keyWidth / 2,
                                 top + kCell - 4, 3);
                setColour(cairo, kAccent);
                cairo_fill(cairo);
                setColour(cairo, kBlack);
            } else {
                setColour(cairo, kDim);
            }
            capsText(cairo, letters[cell], kLetterSize, 0, centreX, centreY);
        }
    }
}

void word(cairo_t* cairo, const char* text, double width, double height, const FrameLook& look) {
    setColour(cairo, look.ink);
    capsText(cairo, text, kWordSize, kWordTracking, width / 2, height / 2);
}

} // namespace

void copyWord(cairo_t* cairo, double width, double height, const FrameLook& look) {
    word(cairo, "COPY", width, height, look);
}

void pasteWord(cairo_t* cairo, double width, double height, const FrameLook& look) {
    word(cairo, "PASTE", width, height, look);
}

void resetWord(cairo_t* cairo, double width, double height, const FrameLook& look) {
    word(cairo, "RESET", width, height, look);
}

// Two sheets: the back one shows only where the front one (with a margin) does not cover it.
void twoSheets(cairo_t* cairo, double width, double height, const FrameLook& look) {
    const double left = 6.25, top = 8.75, right = 14.75, bottom = 19.25, shift = 3.0, margin = 2.0;
    useStroke(cairo, look.ink);
    roundedRectangle(cairo, left, top, right, bottom, 1.5);
    cairo_stroke(cairo);
    cairo_save(cairo);
    cairo_rectangle(cairo, 0, 0, width, height);
    cairo_rectangle(cairo, left - margin, top - margin, right - left + 2 * margin, bottom - top + 2 * margin);
    cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cairo);
    roundedRectangle(cairo, left + shift, top - shift, right + shift, bottom - shift, 1.5);
    cairo_stroke(cairo);
    cairo_restore(cairo);
}

// A clipboard: the board with a clip across its top edge, a gap cut around the clip.
void clipboard(cairo_t* cairo, double width, double height, const FrameLook& look) {
    const double left = 6.75, top = 6.75, right = 17.25, bottom = 19.25;
    const double clipLeft = 9.25, clipTop = 4.75, clipRight = 14.75, clipBottom = 8.75;
    useStroke(cairo, look.ink);
    cairo_save(cairo);
    cairo_rectangle(cairo, 0, 0, width, height);
    cairo_rectangle(cairo, clipLeft - 1.5, clipTop - 1.5, clipRight - clipLeft + 3, clipBottom - clipTop + 3);
    cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cairo);
    roundedRectangle(cairo, left, top, right, bottom, 1.5);
    cairo_stroke(cairo);
    cairo_restore(cairo);
    roundedRectangle(cairo, clipLeft, clipTop, clipRight, clipBottom, 1.25);
    cairo_stroke(cairo);
}

// A nearly full circle running anticlockwise, its head at the top pointing back.
void circularArrow(cairo_t* cairo, double width, double height, const FrameLook& look) {
    const double x = width / 2, y = height / 2, radius = 6.0;
    const double end = -100 * kPi / 180, start = end + 290 * kPi / 180;
    useStroke(cairo, look.ink);
    cairo_new_path(cairo);
    cairo_arc_negative(cairo, x, y, radius, start, end);
    cairo_stroke(cairo);
    const double tipX = x + radius * std::cos(end), tipY = y + radius * std::sin(end);
    arrowHead(cairo, tipX, tipY, end - kPi / 2, 3.75);
    cairo_stroke(cairo);
}

void drawBankButtons(cairo_t* cairo) {
    bankStrip(cairo, kBankCellWidth, 20);
}

void drawBankButtonsCompact(cairo_t* cairo) {
    bankStrip(cairo, kBankCellWidthCompact, 16);
}

} // namespace TQArtwork
