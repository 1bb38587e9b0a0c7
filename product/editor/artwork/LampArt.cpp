/*
 * Paints lamp filmstrips. Each frame draws every lamp position of the file as a faceted jewel in a
 * chrome bezel, either lit or dark. LightsInOut.png uses green and every other file uses amber.
 * With several lamps, frame n lights lamp n. A lone lamp is lit in frame 0 only. Each lamp's glow
 * is limited by its distance to the nearest image edge, so it fades out before the image ends.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "product/editor/artwork/ArtGeometry.h"
#include "product/editor/artwork/Materials.h"
#include "product/editor/artwork/Painters.h"
#include "product/editor/artwork/PanelLayout.h"

namespace VelmoranMC::PanelArt {

namespace {

constexpr Colour kGreen = Colour::rgb(0x3BE07A);
constexpr Colour kAmber = Colour::rgb(0xFFA928);

// A faceted jewel in a chrome bezel; lit, it glows beyond the bezel.
// `room`: how far the glow may reach before the image ends (it fades out by then).
void drawJewel(cairo_t* cr, Point c, double radius, const Colour& hue, bool lit, double room) {
    // The bezel is at least 1.4 wide, otherwise 32% of the radius. Radius 4 gives a bezel of 5.4;
    // radius 6 gives 7.92.
    const double bezel = radius + std::max(1.4, radius * 0.32);
    if (lit) {
        // The glow starts at the glass edge and fades from 55% to nothing at reach. Capping reach
        // by room keeps it inside the image.
        const double reach = std::min(bezel + radius * 0.9, room);
        cairo_pattern_t* glow = cairo_pattern_create_radial(c.x, c.y, radius, c.x, c.y, reach);
        addStop(glow, 0, hue.withAlpha(0.55));
        addStop(glow, 1, hue.withAlpha(0.0));
        cairo_set_source(cr, glow);
        cairo_arc(cr, c.x, c.y, reach, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    } else {
        softShadow(cr, {c.x, c.y + 0.6}, bezel, 1.0, 0.6);
    }
    cairo_pattern_t* ring = cairo_pattern_create_linear(c.x, c.y - bezel, c.x, c.y + bezel);
    addStop(ring, 0, Colour::rgb(0xF0F2F4));
    addStop(ring, 0.5, Colour::rgb(0x8C9096));
    addStop(ring, 1, Colour::rgb(0x3A3D41));
    cairo_set_source(cr, ring);
    cairo_arc(cr, c.x, c.y, bezel, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(ring);
    // A near-black disc 0.35 wider than the glass leaves a dark seam between bezel and glass.
    cairo_set_source_rgb(cr, 0.04, 0.04, 0.04);
    cairo_arc(cr, c.x, c.y, radius + 0.35, 0, 2 * kPi);
    cairo_fill(cr);

    // The gradient's inner centre sits 10% above the middle, so the brightest spot rides slightly
    // high.
    cairo_pattern_t* glass = cairo_pattern_create_radial(c.x, c.y - radius * 0.1, 0, c.x, c.y, radius);
    if (lit) {
        addStop(glass, 0, hue.mixed(Colour::rgb(0xFFFFFF), 0.75));
        addStop(glass, 0.45, hue.mixed(Colour::rgb(0xFFFFFF), 0.2));
        addStop(glass, 1, hue.scaled(0.62));
    } else {
        addStop(glass, 0, hue.scaled(0.30));
        addStop(glass, 1, hue.scaled(0.10));
    }
    cairo_set_source(cr, glass);
    cairo_arc(cr, c.x, c.y, radius, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(glass);

    // Facets.
    cairo_set_line_width(cr, 0.3);
    cairo_set_source_rgba(cr, lit ? 1 : 0.6, lit ? 1 : 0.6, lit ? 1 : 0.6, lit ? 0.25 : 0.18);
    // Eight facet lines run at 22.5° + 45°·n from 45% to 95% of the radius. They are stroked
    // together with the octagon below.
    for (int facet = 0; facet < 8; ++facet) {
        const Point inner = onDial(c, radius * 0.45, facet * 45.0 + 22.5);
        const Point outer = onDial(c, radius * 0.95, facet * 45.0 + 22.5);
        cairo_move_to(cr, inner.x, inner.y);
        cairo_line_to(cr, outer.x, outer.y);
    }
    cairo_stroke(cr);
    // With no current point, the first cairo_line_to acts as a move_to, so the octagon starts
    // cleanly at its first corner.
    cairo_new_path(cr);
    for (int corner = 0; corner < 8; ++corner) {
        const Point p = onDial(c, radius * 0.45, corner * 45.0 + 22.5);
        cairo_line_to(cr, p.x, p.y);
    }
    cairo_close_path(cr);
    cairo_stroke(cr);

    // Specular highlight from the room.
    cairo_save(cr);
    // The translate and the vertical squash turn the round glint into an ellipse up and to the
    // left. save/restore undo the transform.
    cairo_translate(cr, c.x - radius * 0.33, c.y - radius * 0.38);
    cairo_scale(cr, 1.0, 0.65);
    cairo_pattern_t* glint = cairo_pattern_create_radial(0, 0, 0, 0, 0, radius * 0.42);
    addStop(glint, 0, {1, 1, 1, lit ? 0.85 : 0.55});
    addStop(glint, 1, {1, 1, 1, 0});
    cairo_set_source(cr, glint);
    cairo_arc(cr, 0, 0, radius * 0.42, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(glint);
    cairo_restore(cr);
}

} // namespace

std::unique_ptr<Canvas> paintLamps(std::string_view file) {
    const ImageSpec& shape = imageSpec(file);
    const std::vector<Point> lamps = lampPositions(file);
    const double radius = lampRadius(file);
    const Colour hue = file == "LightsInOut.png" ? kGreen : kAmber;
    auto canvas = std::make_unique<Canvas>(shape.width, shape.height * shape.frames);
    drawFilmstrip(*canvas, shape.height, shape.frames, [&](cairo_t* cr, int frame) {
        for (size_t lamp = 0; lamp < lamps.size(); ++lamp) {
            // One lamp per frame; the single in/out lamp is lit in the first frame only.
            const bool lit = lamps.size() == 1 ? frame == 0 : static_cast<int>(lamp) == frame;
            // Lamp positions are offsets from the image centre.
            const Point c{shape.width / 2 + lamps[lamp].x, shape.height / 2 + lamps[lamp].y};
            // room is the distance from the lamp centre to the nearest image edge.
            const double room = std::min({c.x, c.y, shape.width - c.x, shape.height - c.y});
            drawJewel(cr, c, radius, hue, lit, room);
        }
    });
    return canvas;
}

} // namespace VelmoranMC::PanelArt
