/*
 * Paints a knob's filmstrip. The knob body is rendered once onto its own canvas: shadow, skirt
 * gradient, optional knurling, chamfer ring and spun cap. Each frame then copies that body and
 * draws only the pointer at the frame's step angle. The file name sets the travel, the body radius
 * (through knobBodyRadius), whether the knob is knurled, and the light direction. That one light
 * angle drives the shadow offset, every gradient and the groove shading, so all layers agree on
 * where the lamp is.
 */
#include <cmath>
#include <numbers>
#include <string>

#include "product/editor/artwork/ArtGeometry.h"
#include "product/editor/artwork/KnobScale.h"
#include "product/editor/artwork/Materials.h"
#include "product/editor/artwork/Painters.h"
#include "product/editor/artwork/PanelLayout.h"

namespace VelmoranMC::PanelArt {

namespace {

// Left-half knobs take their light from above and the panel's centre (their right), right-half knobs
// from above and their left, so the mirrored halves look lit by one lamp over the middle.
double lightDegrees(std::string_view file) {
    // Dial angles run clockwise from twelve o'clock, so 30 puts the lamp up and to the right. A
    // file without either suffix is lit from straight above.
    if (file.ends_with("Left.png")) return 30.0;
    if (file.ends_with("Right.png")) return -30.0;
    return 0.0;
}

// Brushed, spun aluminium: the sheen of a turned top follows the light in two opposite lobes.
void spunCap(cairo_t* cr, Point c, double radius, double light) {
    // 180 wedges of 2° each, each filled flat, give the spun look.
    const int wedges = 180;
    for (int i = 0; i < wedges; ++i) {
        const double a0 = 2 * kPi * i / wedges;
        const double a1 = 2 * kPi * (i + 1) / wedges;
        // Dial angles are 90° ahead of cairo's, so the shift lets the wedge be compared with the
        // light.
        const double mid = (a0 + a1) / 2 + kPi / 2; // cairo angles run clockwise from three o'clock
        // cos² peaks both facing the light and directly away from it, and is zero at 90°. This
        // gives the two opposite sheen lobes.
        const double sheen = std::pow(std::cos(mid - radians(light)), 2.0);
        // The shade runs from 0.50 to 0.88, plus a ±0.04 ripple from sin(i·2.3) that varies wedge
        // by wedge like brushing.
        const double shade = 0.50 + 0.38 * sheen + 0.04 * std::sin(i * 2.3);
        cairo_move_to(cr, c.x, c.y);
        // The ±0.002 rad overlap hides the hairline seams antialiasing would leave between
        // neighbouring wedges.
        cairo_arc(cr, c.x, c.y, radius, a0 - 0.002, a1 + 0.002);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, shade * 0.97, shade * 0.98, shade);
        cairo_fill(cr);
    }
    // Turning rings.
    cairo_set_line_width(cr, 0.15);
    // Rings start at 12% of the radius and are 0.7 apart; a radius of 20 gives about 25 rings.
    // Their alpha wavers between 0.05 and 0.09.
    for (double r = radius * 0.12; r < radius; r += 0.7) {
        cairo_set_source_rgba(cr, 1, 1, 1, 0.05 + 0.04 * std::sin(r * 7.0));
        cairo_arc(cr, c.x, c.y, r, 0, 2 * kPi);
        cairo_stroke(cr);
    }
    // Light falling across the whole top.
    const Point lit = onDial(c, radius * 0.9, light);
    const Point away = onDial(c, radius * 0.9, light + 180);
    cairo_pattern_t* fall = cairo_pattern_create_linear(lit.x, lit.y, away.x, away.y);
    addStop(fall, 0, {1, 1, 1, 0.18});
    addStop(fall, 1, {0, 0, 0, 0.25});
    cairo_set_source(cr, fall);
    cairo_arc(cr, c.x, c.y, radius, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(fall);
}

// The knob without its pointer: shadow, knurled skirt, chamfer, spun top.
void drawKnobBody(cairo_t* cr, Point c, double radius, double light, bool knurled) {
    // The shadow is shifted 10% of the radius away from the light, then 6% down, so it falls
    // opposite the lamp and below.
    const Point shadowCentre = onDial(c, radius * 0.10, light + 180);
    softShadow(cr, {shadowCentre.x, shadowCentre.y + radius * 0.06}, radius, radius * 0.16, 0.75);

    const Point lit = onDial(c, radius, light);
    const Point away = onDial(c, radius, light + 180);
    cairo_pattern_t* skirt = cairo_pattern_create_linear(lit.x, lit.y, away.x, away.y);
    addStop(skirt, 0, Colour::rgb(0xB9BDC2));
    addStop(skirt, 0.5, Colour::rgb(0x6B7076));
    addStop(skirt, 1, Colour::rgb(0x2C2F33));
    cairo_set_source(cr, skirt);
    cairo_arc(cr, c.x, c.y, radius, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(skirt);

    // A knurled knob keeps a smaller cap so its grooved skirt shows. drawPointer repeats this
    // formula, so changing one without the other moves the pointer off the cap edge.
    const double capRadius = radius * (knurled ? 0.76 : 0.84);
    if (knurled) {
        // The groove count grows with size: radius 20 gives 52 grooves.
        const int grooves = static_cast<int>(radius * 2.6);
        cairo_set_line_width(cr, std::max(0.35, radius * 0.022));
        for (int g = 0; g < grooves; ++g) {
            const double a = 360.0 * g / grooves;
            const Point inner = onDial(c, capRadius + 0.6, a);
            const Point outer = onDial(c, radius - 0.3, a);
            // facing is 1 toward the light and −1 away, so groove darkness runs from 0.30 to 0.60.
            const double facing = std::cos(radians(a - light));
            cairo_set_source_rgba(cr, 0, 0, 0, 0.30 + 0.15 * (1 - facing));
            cairo_move_to(cr, inner.x, inner.y);
            cairo_line_to(cr, outer.x, outer.y);
            cairo_stroke(cr);
        }
    }
    cairo_set_line_width(cr, 0.5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
    cairo_arc(cr, c.x, c.y, radius - 0.25, 0, 2 * kPi);
    cairo_stroke(cr);

    // Chamfer between skirt and top: bright where it faces the light.
    cairo_pattern_t* chamfer = cairo_pattern_create_linear(lit.x, lit.y, away.x, away.y);
    addStop(chamfer, 0, Colour::rgb(0xF4F6F8));
    addStop(chamfer, 1, Colour::rgb(0x3A3D41));
    cairo_set_source(cr, chamfer);
    // The chamfer disc is 5% of the radius wider than the cap. The cap drawn next leaves only that
    // ring visible.
    cairo_arc(cr, c.x, c.y, capRadius + radius * 0.05, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(chamfer);
    spunCap(cr, c, capRadius, light);
}

// The index: an engraved black line on the top and a cream mark across the skirt.
void drawPointer(cairo_t* cr, Point c, double radius, double angle, bool knurled) {
    const double capRadius = radius * (knurled ? 0.76 : 0.84);
    const Point from = onDial(c, radius * 0.22, angle);
    const Point to = onDial(c, capRadius - 0.6, angle);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, std::max(1.1, radius * 0.085));
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    // A faint white copy offset down and right reads as the lit lower lip of the engraving under
    // the black line.
    cairo_move_to(cr, from.x + 0.25, from.y + 0.35);
    cairo_line_to(cr, to.x + 0.25, to.y + 0.35);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.06);
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
    cairo_stroke(cr);
    if (knurled) {
        // The cream mark runs from just beyond the chamfer ring to 0.4 inside the rim. Butt caps
        // keep it off the cap.
        const Point skirtFrom = onDial(c, capRadius + radius * 0.07, angle);
        const Point skirtTo = onDial(c, radius - 0.4, angle);
        cairo_set_line_width(cr, std::max(1.2, radius * 0.09));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        setColour(cr, Palette::kLegend);
        cairo_move_to(cr, skirtFrom.x, skirtFrom.y);
        cairo_line_to(cr, skirtTo.x, skirtTo.y);
        cairo_stroke(cr);
    }
}

} // namespace

std::unique_ptr<Canvas> paintKnob(std::string_view file) {
    const ImageSpec& shape = imageSpec(file);
    // With a 345° range over 24 frames, each frame turns 15°, from −172.5° to +172.5°.
    const double range = file.find("24") != std::string_view::npos ? 345.0 : 150.0;
    const double radius = knobBodyRadius(file);
    const bool knurled = radius > 15;
    const double light = lightDegrees(file);
    const Point centre{shape.width / 2, shape.height / 2};

    Canvas body(shape.width, shape.height);
    // The body does not change between frames, so it is drawn once here and copied under each
    // pointer.
    drawKnobBody(body.context(), centre, radius, light, knurled);

    auto canvas = std::make_unique<Canvas>(shape.width, shape.height * shape.frames);
    drawFilmstrip(*canvas, shape.height, shape.frames, [&](cairo_t* cr, int frame) {
        paintCanvas(cr, body, 0, 0);
        drawPointer(cr, centre, radius, knobStepDegrees(range, frame, shape.frames), knurled);
    });
    return canvas;
}

} // namespace VelmoranMC::PanelArt
