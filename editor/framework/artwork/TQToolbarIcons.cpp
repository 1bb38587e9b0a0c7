// The toolbar buttons' glyphs: bypass, undo and redo, MIDI learn, all notes off and the extra button.
#include <numbers>

#include "editor/framework/artwork/TQIconArtwork.h"
#include "editor/framework/artwork/TQIconStyle.h"

namespace TQArtwork {
namespace {

constexpr double pi = std::numbers::pi;

double radians(double degrees) {
    return degrees * pi / 180;
}

} // namespace

void powerSymbol(cairo_t* cairo, double width, double height, const FrameLook& look) {
    const double x = crisp(width / 2);
    const double y = height / 2 + 0.5; // the stem rises above the ring: lower the ring to centre both
    useStroke(cairo, look.ink);
    cairo_new_path(cairo);
    cairo_arc(cairo, x, y, 6, radians(-52), radians(232));
    cairo_stroke(cairo);
    cairo_move_to(cairo, x, y - 7.75);
    cairo_line_to(cairo, x, y - 1.5);
    cairo_stroke(cairo);
}

// A hook: the head points left along the top, the shaft turns down around the right and comes back.
void undoArrow(cairo_t* cairo, double, double, const FrameLook& look) {
    const double top = 8.75, radius = 4.75, turnX = 14.25, tipX = 5.25;
    useStroke(cairo, look.ink);
    cairo_new_path(cairo);
    cairo_move_to(cairo, tipX, top);
    cairo_line_to(cairo, turnX, top);
    cairo_arc(cairo, turnX, top + radius, radius, -pi / 2, pi / 2);
    cairo_line_to(cairo, 9.75, top + 2 * radius);
    cairo_stroke(cairo);
    arrowHead(cairo, tipX, top, pi, 4.0);
    cairo_stroke(cairo);
}

void redoArrow(cairo_t* cairo, double width, double height, const FrameLook& look) {
    cairo_save(cairo);
    cairo_translate(cairo, width, 0);
    cairo_scale(cairo, -1, 1);
    undoArrow(cairo, width, height, look);
    cairo_restore(cairo);
}

void learnLabel(cairo_t* cairo, double width, double height, const FrameLook& look) {
    if (look.active) {
        roundedRectangle(cairo, 4, 4, width - 4, height - 4, 3);
        setColour(cairo, kAccent);
        cairo_fill(cairo);
        setColour(cairo, kBlack);
    } else {
        roundedRectangle(cairo, 4.75, 4.75, width - 4.75, height - 4.75, 2.5);
        useStroke(cairo, kDim, 1.0);
        cairo_stroke(cairo);
        setColour(cairo, look.ink);
    }
    capsText(cairo, "LEARN", 8.5, 0.9, width / 2, height / 2);
}

// An eighth note struck through; the note stops short of the stroke so the two read apart.
void noteStruckThrough(cairo_t* cairo, double width, double height, const FrameLook& look) {
    const double from = 5.5, to = 18.5; // the stroke runs from (from, from) to (to, to)
    const double band = 1.3; // the cut's corner offset: 1.8 points either side of the stroke's axis
    cairo_save(cairo);
    cairo_rectangle(cairo, 0, 0, width, height);
    cairo_move_to(cairo, from - 2 - band, from - 2 + band);
    cairo_line_to(cairo, to + 2 - band, to + 2 + band);
    cairo_line_to(cairo, to + 2 + band, to + 2 - band);
    cairo_line_to(cairo, from - 2 + band, from - 2 - band);
    cairo_close_path(cairo);
    cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cairo);

    useStroke(cairo, look.ink);
    cairo_save(cairo);
    cairo_translate(cairo, 8.75, 16.0);
    cairo_rotate(cairo, radians(-22));
    cairo_scale(cairo, 3.5, 2.6);
    cairo_arc(cairo, 0, 0, 1, 0, 2 * pi);
    cairo_restore(cairo);
    cairo_fill(cairo);
    const double stem = crisp(11.75);
    cairo_move_to(cairo, stem, 15.5);
    cairo_line_to(cairo, stem, 5.0);
    cairo_curve_to(cairo, stem + 0.5, 7.75, 17.75, 7.5, 16.75, 11.25);
    cairo_stroke(cairo);
    cairo_restore(cairo);

    useStroke(cairo, look.ink);
    cairo_move_to(cairo, from, from);
    cairo_line_to(cairo, to, to);
    cairo_stroke(cairo);
}

// A four-pointed sparkle with concave sides; filled when on.
void sparkle(cairo_t* cairo, double width, double height, const FrameLook& look) {
    const double x = width / 2, y = height / 2, reach = 7.0, waist = 1.2;
    cairo_new_path(cairo);
    cairo_move_to(cairo, x, y - reach);
    cairo_curve_to(cairo, x + waist, y - waist, x + waist, y - waist, x + reach, y);
    cairo_curve_to(cairo, x + waist, y + waist, x + waist, y + waist, x, y + reach);
    cairo_curve_to(cairo, x - waist, y + waist, x - waist, y + waist, x - reach, y);
    cairo_curve_to(cairo, x - waist, y - waist, x - waist, y - waist, x, y - reach);
    cairo_close_path(cairo);
    useStroke(cairo, look.ink);
    if (look.active) cairo_fill_preserve(cairo);
    cairo_stroke(cairo);
}

} // namespace TQArtwork
