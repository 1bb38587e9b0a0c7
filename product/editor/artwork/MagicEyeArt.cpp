/*
 * Paints the magic-eye indicator filmstrip. Each frame shows the tube end-on: a chrome ring, a
 * dark well, a radial green glow, a shadow wedge at twelve o'clock, its bright edges, a dark cap
 * over the centre, and a glass glint. Across the frames the wedge narrows linearly from
 * kOpenDegrees in the first frame to nothing in the last.
 */
#include <cmath>
#include <numbers>

#include "product/editor/artwork/ArtGeometry.h"
#include "product/editor/artwork/Materials.h"
#include "product/editor/artwork/Painters.h"
#include "product/editor/artwork/PanelLayout.h"

namespace VelmoranMC::PanelArt {

namespace {

constexpr double kOpenDegrees = 100.0; // the shadow's width with no signal

// Angles are dial degrees, clockwise from twelve, shifted by −90 to cairo's. The outer arc runs
// forward and the inner arc back, closing an annular sector.
void dialSector(cairo_t* cr, Point c, double inner, double outer, double fromDegrees, double toDegrees) {
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, outer, radians(fromDegrees - 90), radians(toDegrees - 90));
    cairo_arc_negative(cr, c.x, c.y, inner, radians(toDegrees - 90), radians(fromDegrees - 90));
    cairo_close_path(cr);
}

// The tube seen end-on in its chrome ring: a glowing green target and a shadow wedge at the top that
// narrows as the level rises.
void drawEye(cairo_t* cr, Point c, double size, double shadowDegrees) {
    const double ring = size;
    // The glowing target reaches 78% of the ring and the cap covers the inner 30%.
    const double target = size * 0.78;
    const double cap = size * 0.30;
    softShadow(cr, {c.x, c.y + 0.8}, ring, 1.5, 0.7);
    cairo_pattern_t* chrome = cairo_pattern_create_linear(c.x, c.y - ring, c.x, c.y + ring);
    addStop(chrome, 0, Colour::rgb(0xF4F6F8));
    addStop(chrome, 0.5, Colour::rgb(0x7D8288));
    addStop(chrome, 1, Colour::rgb(0x2E3135));
    cairo_set_source(cr, chrome);
    cairo_arc(cr, c.x, c.y, ring, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(chrome);
    cairo_set_source_rgb(cr, 0.02, 0.03, 0.02);
    cairo_arc(cr, c.x, c.y, ring * 0.88, 0, 2 * kPi);
    cairo_fill(cr);

    // Fluorescent target.
    cairo_pattern_t* glow = cairo_pattern_create_radial(c.x, c.y, cap, c.x, c.y, target * 1.08);
    addStop(glow, 0, Colour::rgb(0xC8FFD6));
    addStop(glow, 0.25, Colour::rgb(0x5CF58A));
    addStop(glow, 0.8, Colour::rgb(0x1AA04E));
    // The glow fades to transparent at 108% of the target, blending into the dark well.
    addStop(glow, 1, Colour::rgb(0x0A3A1C, 0.0));
    cairo_set_source(cr, glow);
    cairo_arc(cr, c.x, c.y, target * 1.08, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);

    // The shadow wedge and its bright edges.
    const double half = shadowDegrees / 2;
    // A wedge under 0.02° wide is skipped rather than filled as a sliver.
    if (half > 0.01) {
        // The wedge runs from the cap out to 110% of the target, so its tip covers the glow's soft
        // edge.
        dialSector(cr, c, cap, target * 1.1, -half, half);
        cairo_set_source_rgba(cr, 0.01, 0.07, 0.03, 0.93);
        cairo_fill(cr);
    }
    // When the eye is closed, both edges fall at twelve o'clock. They are stroked thicker and
    // brighter as one line.
    cairo_set_line_width(cr, half > 0.01 ? 0.7 : 1.1);
    cairo_set_source_rgba(cr, 0.85, 1.0, 0.88, half > 0.01 ? 0.55 : 0.8);
    for (double edge : {-half, half}) {
        const Point from = onDial(c, cap, edge);
        const Point to = onDial(c, target, edge);
        cairo_move_to(cr, from.x, from.y);
        cairo_line_to(cr, to.x, to.y);
    }
    cairo_stroke(cr);

    // Blackened cap over the cathode.
    cairo_pattern_t* capShade =
        cairo_pattern_create_radial(c.x - cap * 0.3, c.y - cap * 0.3, 0, c.x, c.y, cap);
    addStop(capShade, 0, Colour::rgb(0x3A3F3C));
    addStop(capShade, 1, Colour::rgb(0x060807));
    cairo_set_source(cr, capShade);
    cairo_arc(cr, c.x, c.y, cap, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(capShade);

    // The glass envelope catches the room's light.
    cairo_save(cr);
    cairo_translate(cr, c.x - size * 0.3, c.y - size * 0.42);
    cairo_scale(cr, 1.0, 0.55);
    cairo_pattern_t* glint = cairo_pattern_create_radial(0, 0, 0, 0, 0, size * 0.45);
    addStop(glint, 0, {1, 1, 1, 0.28});
    addStop(glint, 1, {1, 1, 1, 0});
    cairo_set_source(cr, glint);
    cairo_arc(cr, 0, 0, size * 0.45, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(glint);
    cairo_restore(cr);
}

} // namespace

std::unique_ptr<Canvas> paintMagicEye() {
    const ImageSpec& shape = imageSpec("MeterEye.png");
    auto canvas = std::make_unique<Canvas>(shape.width, shape.height * shape.frames);
    drawFilmstrip(*canvas, shape.height, shape.frames, [&](cairo_t* cr, int frame) {
        // frame / (frames − 1) needs at least two frames. With five frames, frame 2 gives 0.5, so
        // the shadow is 50° wide.
        const double closed = static_cast<double>(frame) / (shape.frames - 1);
        // The size leaves 1.5 on each side, the softness of the ring's shadow.
        drawEye(cr, {shape.width / 2, shape.height / 2}, shape.width / 2 - 1.5, kOpenDegrees * (1 - closed));
    });
    return canvas;
}

} // namespace VelmoranMC::PanelArt
