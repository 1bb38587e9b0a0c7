/*
 * Paints the pointer selector strips, one frame per position, each frame a pointer knob turned to
 * the lamp that position lights. The file name chooses both the angles and the light direction: 30
 * degrees for Left files, -30 for Right files and 0 otherwise. The light direction places the
 * shadow, the gloss and the glints. drawPointerKnob paints shadow, body, rim highlight, dome glint
 * and inlay in that order, each over the last.
 */
#include <cmath>
#include <numbers>

#include "product/editor/artwork/ArtGeometry.h"
#include "product/editor/artwork/Materials.h"
#include "product/editor/artwork/Painters.h"
#include "product/editor/artwork/PanelLayout.h"

namespace VelmoranMC::PanelArt {

namespace {

double lightDegrees(std::string_view file) {
    if (file.ends_with("Left.png")) return 30.0;
    if (file.ends_with("Right.png")) return -30.0;
    return 0.0;
}

// Where each position points, clockwise from the top: at the lamps the selector lights.
std::vector<double> positionDegrees(std::string_view file) {
    if (file == "KnobTiny2.png") return {-68.0, 68.0}; // the Dual Mono and Stereo lamps beside it
    return {-40.0, 0.0, 40.0};                         // the three meter-source lamps above it
}

// A bakelite pointer knob: a round boss with a tapered wing along the pointer and a cream inlay.
void drawPointerKnob(cairo_t* cr, Point c, double size, double angle, double light) {
    // The parts are proportions of `size`: boss radius 0.62, wing tip 0.98 out, tail 0.70 back and
    // half-width 0.30. With size 15.5 (a 34-point image), the boss radius is 9.61 and the tip is
    // 15.19 from the centre.
    const double boss = size * 0.62;
    const double tip = size * 0.98;
    const double tail = size * 0.70;
    const double half = size * 0.30;

    // The shadow is moved 0.08 × size away from the light and then 0.05 × size down, so it falls
    // opposite the lamp and slightly low.
    const Point shadowCentre = onDial(c, size * 0.08, light + 180);
    softShadow(cr, {shadowCentre.x, shadowCentre.y + size * 0.05}, boss, size * 0.14, 0.7);

    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    cairo_rotate(cr, radians(angle));
    // Wing, pointing up in this frame.
    const auto wing = [&](double grow) {
        cairo_new_path(cr);
        cairo_move_to(cr, 0, -tip - grow);
        cairo_curve_to(cr, half * 0.45 + grow, -tip * 0.8, half + grow, -boss * 0.2, half + grow,
                       tail * 0.35);
        cairo_curve_to(cr, half + grow, tail * 0.9, half * 0.5, tail + grow, 0, tail + grow);
        cairo_curve_to(cr, -half * 0.5, tail + grow, -half - grow, tail * 0.9, -half - grow, tail * 0.35);
        cairo_curve_to(cr, -half - grow, -boss * 0.2, -half * 0.45 - grow, -tip * 0.8, 0, -tip - grow);
        cairo_close_path(cr);
    };
    cairo_restore(cr);

    const Point lit = onDial(c, size, light);
    const Point away = onDial(c, size, light + 180);
    // The gloss runs across the knob's full size, from the lit side to the far side, light grey to
    // near black.
    cairo_pattern_t* gloss = cairo_pattern_create_linear(lit.x, lit.y, away.x, away.y);
    addStop(gloss, 0, Colour::rgb(0x4A4C50));
    addStop(gloss, 0.45, Colour::rgb(0x1A1B1D));
    addStop(gloss, 1, Colour::rgb(0x070708));

    // The wing is added under the rotation and the boss circle after the restore. Cairo keeps path
    // points in device space, so both stay in place and fill as one path. The new sub-path stops
    // the arc from joining the wing's last point.
    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    cairo_rotate(cr, radians(angle));
    wing(0);
    cairo_restore(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, boss, 0, 2 * kPi);
    cairo_set_source(cr, gloss);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);

    // Edge light on the rim facing the lamp over the panel.
    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    cairo_rotate(cr, radians(angle));
    wing(0);
    cairo_restore(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, boss, 0, 2 * kPi);
    // The outline is rebuilt because cairo_fill consumed the path. The rim stroke fades from 45 %
    // white at the lit edge to nothing at the centre, 0.6 points wide.
    cairo_pattern_t* rim = cairo_pattern_create_linear(lit.x, lit.y, c.x, c.y);
    addStop(rim, 0, {1, 1, 1, 0.45});
    addStop(rim, 1, {1, 1, 1, 0.0});
    cairo_set_source(cr, rim);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);

    // Domed top of the boss.
    const Point glint = onDial(c, boss * 0.45, light);
    // The radial glint starts 0.45 boss radii toward the light and spreads to 0.9 of the boss, so
    // the highlight sits off-centre on the lit side.
    cairo_pattern_t* dome = cairo_pattern_create_radial(glint.x, glint.y, 0, c.x, c.y, boss * 0.9);
    addStop(dome, 0, {1, 1, 1, 0.22});
    addStop(dome, 1, {1, 1, 1, 0.0});
    cairo_set_source(cr, dome);
    cairo_arc(cr, c.x, c.y, boss * 0.9, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(dome);

    // Cream inlay along the pointer.
    const Point from = onDial(c, boss * 0.15, angle);
    const Point to = onDial(c, tip - size * 0.12, angle);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, std::max(1.0, size * 0.09));
    setColour(cr, Palette::kLegend);
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
    cairo_stroke(cr);
}

} // namespace

// size leaves 1.5 points of margin to the frame edge: 15.5 for the 34-point KnobSmall3 files and
// 9.5 for the 22-point KnobTiny2.png. Frame k uses angle k, so the table's frame count (3 or 2)
// must equal the number of angles positionDegrees returns.
std::unique_ptr<Canvas> paintSelector(std::string_view file) {
    const ImageSpec& shape = imageSpec(file);
    const std::vector<double> angles = positionDegrees(file);
    const double size = shape.width / 2 - 1.5;
    auto canvas = std::make_unique<Canvas>(shape.width, shape.height * shape.frames);
    drawFilmstrip(*canvas, shape.height, shape.frames, [&](cairo_t* cr, int frame) {
        drawPointerKnob(cr, {shape.width / 2, shape.height / 2}, size, angles[static_cast<size_t>(frame)],
                        lightDegrees(file));
    });
    return canvas;
}

} // namespace VelmoranMC::PanelArt
