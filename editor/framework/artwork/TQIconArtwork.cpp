#include "editor/framework/artwork/TQIconArtwork.h"

#include <numbers>

namespace TQArtwork {
namespace {

void setColour(cairo_t* cairo, double grey) {
    cairo_set_source_rgb(cairo, grey, grey, grey);
}

void roundedRectangle(cairo_t* cairo, double left, double top, double right, double bottom, double radius) {
    const double pi = std::numbers::pi;
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, right - radius, top + radius, radius, -pi / 2, 0);
    cairo_arc(cairo, right - radius, bottom - radius, radius, 0, pi / 2);
    cairo_arc(cairo, left + radius, bottom - radius, radius, pi / 2, pi);
    cairo_arc(cairo, left + radius, top + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cairo);
}

const IconDrawing kIcons[] = {
    {"LockIcon", 12, 14, &drawLockIcon},
    {nullptr, 0, 0, nullptr},
};

} // namespace

const IconDrawing* iconDrawings() {
    return kIcons;
}

// A padlock of 12 x 14 points: a light body with a dark rim and keyhole, an outlined shackle,
// readable on dark and light panels alike.
void drawLockIcon(cairo_t* cairo) {
    const double pi = std::numbers::pi;
    // Shackle: dark outline first, the light metal over it.
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_BUTT);
    cairo_new_path(cairo);
    cairo_move_to(cairo, 3.25, 7.0);
    cairo_line_to(cairo, 3.25, 4.5);
    cairo_arc(cairo, 6.0, 4.5, 2.75, pi, 2 * pi);
    cairo_line_to(cairo, 8.75, 7.0);
    setColour(cairo, 0.1);
    cairo_set_line_width(cairo, 2.5);
    cairo_stroke_preserve(cairo);
    setColour(cairo, 0.78);
    cairo_set_line_width(cairo, 1.0);
    cairo_stroke(cairo);

    // Body.
    roundedRectangle(cairo, 1.0, 6.5, 11.0, 13.5, 1.5);
    setColour(cairo, 0.95);
    cairo_fill_preserve(cairo);
    setColour(cairo, 0.1);
    cairo_set_line_width(cairo, 1.0);
    cairo_stroke(cairo);

    // Keyhole.
    setColour(cairo, 0.1);
    cairo_arc(cairo, 6.0, 9.5, 1.25, 0, 2 * pi);
    cairo_fill(cairo);
    cairo_rectangle(cairo, 5.5, 9.5, 1.0, 2.5);
    cairo_fill(cairo);
}

} // namespace TQArtwork
