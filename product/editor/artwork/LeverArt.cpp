/*
 * Paints lever filmstrips. Each frame draws a bushing (a washer with a hex nut) and a chrome bat
 * lever from the pivot to a tip. SwitchTransformer.png is a three-position lever whose pivot and
 * tips follow the lamp rows of LightsTransformer.png, read from the panel layout. Every other file
 * leans the tip left in frame 0 and right after that. The lever itself is a tapered quad shaded
 * across its width, ending in a ball. When pivot and tip coincide, only the ball is drawn.
 */
#include <cmath>
#include <numbers>

#include "product/editor/artwork/ArtGeometry.h"
#include "product/editor/artwork/Materials.h"
#include "product/editor/artwork/Painters.h"
#include "product/editor/artwork/PanelLayout.h"

namespace VelmoranMC::PanelArt {

namespace {

// The bushing: a hex nut on a round washer, the lever's pivot.
void drawBushing(cairo_t* cr, Point c, double radius) {
    softShadow(cr, {c.x, c.y + 0.8}, radius, 1.4, 0.7);
    cairo_pattern_t* washer = cairo_pattern_create_linear(c.x, c.y - radius, c.x, c.y + radius);
    addStop(washer, 0, Colour::rgb(0xD8DBDF));
    addStop(washer, 1, Colour::rgb(0x505459));
    cairo_set_source(cr, washer);
    cairo_arc(cr, c.x, c.y, radius, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(washer);

    // The hex nut is 78% of the washer radius. Its first corner is at 0°, so its top and bottom
    // are flat.
    const double nut = radius * 0.78;
    cairo_new_path(cr);
    for (int corner = 0; corner < 6; ++corner)
        cairo_line_to(cr, c.x + nut * std::cos(corner * kPi / 3), c.y + nut * std::sin(corner * kPi / 3));
    cairo_close_path(cr);
    cairo_pattern_t* faces = cairo_pattern_create_linear(c.x - nut, c.y - nut, c.x + nut, c.y + nut);
    addStop(faces, 0, Colour::rgb(0xF2F4F6));
    addStop(faces, 0.55, Colour::rgb(0x9DA2A8));
    addStop(faces, 1, Colour::rgb(0x5A5F65));
    cairo_set_source(cr, faces);
    // fill_preserve keeps the hexagon path for the dark outline stroked next.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(faces);
    cairo_set_line_width(cr, 0.35);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_stroke(cr);

    cairo_set_source_rgb(cr, 0.09, 0.09, 0.1);
    // A dark hole of 55% of the nut radius is where the lever leaves the bushing.
    cairo_arc(cr, c.x, c.y, nut * 0.55, 0, 2 * kPi);
    cairo_fill(cr);
}

// A chrome bat lever from the pivot to `tip`; a lever pointing at the viewer is drawn as its ball end.
void drawLever(cairo_t* cr, Point pivot, Point tip, double width) {
    const double dx = tip.x - pivot.x;
    const double dy = tip.y - pivot.y;
    const double length = std::hypot(dx, dy);
    // A lever shorter than 0.5 is taken as pointing at the viewer. Only its ball is drawn, with a
    // stronger shadow (0.6 instead of 0.3).
    if (length > 0.5) {
        // Shadow on the panel, thrown downwards.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, width * 1.3);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        // The tip's shadow is pushed 0.4 further down than the pivot's, so it seems to fall
        // farther from the panel at the tip.
        cairo_move_to(cr, pivot.x + 0.6, pivot.y + 2.0);
        cairo_line_to(cr, tip.x + 0.6, tip.y + 2.4);
        cairo_stroke(cr);

        // (nx, ny) is the unit normal to the lever, used to offset its sides.
        const double nx = -dy / length;
        const double ny = dx / length;
        cairo_new_path(cr);
        // The lever tapers from 1.24·width at the pivot to 0.84·width at the tip. A width of 4.6
        // gives about 5.7 down to 3.9.
        cairo_move_to(cr, pivot.x + nx * width * 0.62, pivot.y + ny * width * 0.62);
        cairo_line_to(cr, tip.x + nx * width * 0.42, tip.y + ny * width * 0.42);
        cairo_line_to(cr, tip.x - nx * width * 0.42, tip.y - ny * width * 0.42);
        cairo_line_to(cr, pivot.x - nx * width * 0.62, pivot.y - ny * width * 0.62);
        cairo_close_path(cr);
        // The gradient runs across the lever, so the white stop at 35% makes a highlight along its
        // length.
        cairo_pattern_t* chrome =
            cairo_pattern_create_linear(pivot.x + nx * width * 0.62, pivot.y + ny * width * 0.62,
                                        pivot.x - nx * width * 0.62, pivot.y - ny * width * 0.62);
        addStop(chrome, 0, Colour::rgb(0x6E737A));
        addStop(chrome, 0.35, Colour::rgb(0xFFFFFF));
        addStop(chrome, 0.6, Colour::rgb(0xA9AEB4));
        addStop(chrome, 1, Colour::rgb(0x3D4146));
        cairo_set_source(cr, chrome);
        cairo_fill(cr);
        cairo_pattern_destroy(chrome);
    }
    // The ball end.
    const double ball = width * 0.62;
    softShadow(cr, {tip.x + 0.5, tip.y + 1.2}, ball, 1.0, length > 0.5 ? 0.3 : 0.6);
    cairo_pattern_t* sphere =
        cairo_pattern_create_radial(tip.x - ball * 0.35, tip.y - ball * 0.4, ball * 0.1, tip.x, tip.y, ball);
    addStop(sphere, 0, Colour::rgb(0xFFFFFF));
    addStop(sphere, 0.5, Colour::rgb(0xB5BAC0));
    addStop(sphere, 1, Colour::rgb(0x44484D));
    cairo_set_source(cr, sphere);
    cairo_arc(cr, tip.x, tip.y, ball, 0, 2 * kPi);
    cairo_fill(cr);
}

} // namespace

std::unique_ptr<Canvas> paintLever(std::string_view file) {
    const ImageSpec& shape = imageSpec(file);
    auto canvas = std::make_unique<Canvas>(shape.width, shape.height * shape.frames);
    const Point centre{shape.width / 2, shape.height / 2};
    if (file == "SwitchTransformer.png") {
        // The lever's three positions line up with the lamps beside it (Steel at the bottom).
        const std::vector<PanelControl> controls = panelControls();
        const PanelControl& lever = firstControl(controls, "SwitchTransformer.png");
        const PanelControl& lamps = firstControl(controls, "LightsTransformer.png");
        const std::vector<Point> rows = lampPositions("LightsTransformer.png");
        // The pivot sits at the middle lamp row, measured from the lever's centre. rows needs at
        // least two entries, and one for every frame.
        const double middle = lamps.centre.y + rows[1].y - lever.centre.y;
        drawFilmstrip(*canvas, shape.height, shape.frames, [&](cairo_t* cr, int frame) {
            const Point pivot{centre.x, centre.y + middle};
            // In frame 1 the tip equals the pivot, so the lever is drawn as a ball pointing at the
            // viewer. Frames 0 and 2 point at the first and third rows.
            const double tipY = lamps.centre.y + rows[static_cast<size_t>(frame)].y - lever.centre.y;
            drawBushing(cr, pivot, 7.0);
            drawLever(cr, pivot, {centre.x, centre.y + tipY}, 4.6);
        });
        return canvas;
    }
    // Switch.png: first frame (stage in) leans left, second (out) right, as the drag runs.
    drawFilmstrip(*canvas, shape.height, shape.frames, [&](cairo_t* cr, int frame) {
        drawBushing(cr, centre, 7.0);
        // The tip leans 11.5 to the side and rises 1.0 above the pivot.
        const double lean = frame == 0 ? -11.5 : 11.5;
        drawLever(cr, centre, {centre.x + lean, centre.y - 1.0}, 4.6);
    });
    return canvas;
}

} // namespace VelmoranMC::PanelArt
