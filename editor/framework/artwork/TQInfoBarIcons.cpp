// The information bar's vendor logo and menu buttons, and the assignment overlay's remove button.
#include <cmath>
#include <numbers>

#include "editor/framework/artwork/TQIconArtwork.h"
#include "editor/framework/artwork/TQIconStyle.h"

namespace TQArtwork {
namespace {

constexpr Rgb kLogoRest{176, 176, 176};
constexpr Rgb kLogoPressed{236, 236, 236};
constexpr Rgb kRemoveRest{168, 168, 168}; // the overlay is dark grey, not black: a step lighter than kDim
constexpr Rgb kRemoveMark{240, 240, 240};

// A ring open to the right with a vane pointing out through the opening.
void logoMark(cairo_t* cairo, double centreX, double centreY) {
    const double radius = 6.0;
    cairo_new_path(cairo);
    cairo_arc(cairo, centreX, centreY, radius, 42 * kPi / 180, 318 * kPi / 180);
    cairo_stroke(cairo);
    cairo_move_to(cairo, centreX - 2.5, centreY - 3.0);
    cairo_line_to(cairo, centreX + 5.5, centreY);
    cairo_line_to(cairo, centreX - 2.5, centreY + 3.0);
    cairo_line_to(cairo, centreX - 0.75, centreY);
    cairo_close_path(cairo);
    cairo_fill(cairo);
}

void logo(cairo_t* cairo, Rgb ink) {
    useStroke(cairo, ink);
    logoMark(cairo, 13, kCell / 2);
    setColour(cairo, ink);
    const double size = 9.5, tracking = 2.4, left = 26;
    const double width = capsTextWidth(cairo, "CORVANE", size, tracking);
    capsText(cairo, "CORVANE", size, tracking, left + width / 2, kCell / 2);
}

} // namespace

void infoSign(cairo_t* cairo, double width, double height, const FrameLook& look) {
    const double x = crisp(width / 2), y = height / 2;
    useStroke(cairo, look.ink);
    cairo_new_path(cairo);
    cairo_arc(cairo, x, y, 7, 0, 2 * kPi);
    cairo_stroke(cairo);
    cairo_move_to(cairo, x, y - 0.75);
    cairo_line_to(cairo, x, y + 3.75);
    cairo_stroke(cairo);
    cairo_arc(cairo, x, y - 3.75, 1.0, 0, 2 * kPi);
    cairo_fill(cairo);
}

// A chip: a square body with two pins a side and a filled die.
void chip(cairo_t* cairo, double, double, const FrameLook& look) {
    const double low = 7.75, high = 16.25, pinLength = 2.25;
    const double pins[] = {10.25, 13.75};
    useStroke(cairo, look.ink);
    roundedRectangle(cairo, low, low, high, high, 1.5);
    cairo_stroke(cairo);
    for (double pin : pins) {
        cairo_move_to(cairo, low - pinLength, pin);
        cairo_line_to(cairo, low, pin);
        cairo_move_to(cairo, high, pin);
        cairo_line_to(cairo, high + pinLength, pin);
        cairo_move_to(cairo, pin, low - pinLength);
        cairo_line_to(cairo, pin, low);
        cairo_move_to(cairo, pin, high);
        cairo_line_to(cairo, pin, high + pinLength);
    }
    cairo_stroke(cairo);
    cairo_rectangle(cairo, 10.5, 10.5, 3, 3);
    cairo_fill(cairo);
}

namespace {

void crossMark(cairo_t* cairo, double x, double y, double arm) {
    cairo_move_to(cairo, x - arm, y - arm);
    cairo_line_to(cairo, x + arm, y + arm);
    cairo_move_to(cairo, x + arm, y - arm);
    cairo_line_to(cairo, x - arm, y + arm);
    cairo_stroke(cairo);
}

} // namespace

void drawVendorLogo(cairo_t* cairo) {
    logo(cairo, kLogoRest);
    cairo_save(cairo);
    cairo_translate(cairo, 0, kCell);
    logo(cairo, kLogoPressed);
    cairo_restore(cairo);
}

// A cross in a ring at rest; pressed, the ring fills with the warning red.
void drawRemoveButton(cairo_t* cairo) {
    const double x = kCell / 2, y = kCell / 2, radius = 7, arm = 2.75;
    useStroke(cairo, kRemoveRest);
    cairo_new_path(cairo);
    cairo_arc(cairo, x, y, radius, 0, 2 * kPi);
    cairo_stroke(cairo);
    crossMark(cairo, x, y, arm);

    cairo_new_path(cairo);
    cairo_arc(cairo, x, y + kCell, radius + kStroke / 2, 0, 2 * kPi);
    setColour(cairo, kWarning);
    cairo_fill(cairo);
    useStroke(cairo, kRemoveMark);
    crossMark(cairo, x, y + kCell, arm);
}

} // namespace TQArtwork
