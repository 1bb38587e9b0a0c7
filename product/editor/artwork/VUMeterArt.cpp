/*
 * Paints the VU meter filmstrip from three layers. The face (backlit card, scale arcs, ticks and
 * labels) and the overlay (pivot cover, glass, bezel and screws) are each drawn once on their own
 * canvas. Every frame then stacks the face, a needle clipped to the window, and the overlay. Tick
 * angles go through the same settledNeedlePosition, sweepFraction and sweepDegrees chain, so a
 * steady tone's needle lands on its mark. Frame f shows the needle at f / (frames − 1) of the
 * sweep, in degrees clockwise from twelve o'clock about the pivot.
 */
#include <cmath>
#include <numbers>
#include <string>

#include "product/editor/artwork/ArtGeometry.h"
#include "product/editor/artwork/Materials.h"
#include "product/editor/artwork/Painters.h"
#include "product/editor/artwork/PanelLayout.h"
#include "product/editor/artwork/Typeface.h"
#include "product/editor/artwork/VUScale.h"

namespace VelmoranMC::PanelArt {

namespace {

constexpr Colour kInk = Colour::rgb(0x1C1A16);
constexpr Colour kRed = Colour::rgb(0xC42A1E);

// Window is the card's visible area, pivot is the needle's centre of rotation, and both lengths
// run from the pivot.
struct MeterGeometry {
    Rect window;
    Point pivot;
    double scaleRadius;
    double needleLength;
};

MeterGeometry geometry(const ImageSpec& shape) {
    // The window is inset 9 points from each edge of the frame.
    const Rect window{9, 9, shape.width - 9, shape.height - 9};
    // The needle, at 121, runs 17 past the scale radius of 104, beyond the numbers at r + 15.5.
    return {window, {kPivotX, kPivotY}, kScaleRadius, 121.0};
}

// Level is linear, with 1.0 at 0 VU. For level 1 the peak is π/2 and the settled position comes to
// about 1.001, which is 0.674 of the 1.485 end stop, or about 16.4° right of twelve.
double markDegrees(double level) {
    return sweepDegrees(sweepFraction(settledNeedlePosition(level)));
}

// Strokes a radial line at this angle from radius from to radius to.
void strokeRay(cairo_t* cr, Point pivot, double from, double to, double degrees) {
    const Point a = onDial(pivot, from, degrees);
    const Point b = onDial(pivot, to, degrees);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_stroke(cr);
}

// cairo's arcs start at three o'clock; the dial's angles at twelve.
void dialArc(cairo_t* cr, Point pivot, double radius, double fromDegrees, double toDegrees) {
    // A new sub-path keeps cairo from drawing a line from the current point to the arc's start.
    cairo_new_sub_path(cr);
    // Subtracting 90 moves dial angles to cairo's: dial 0°, twelve o'clock, becomes cairo −90°,
    // and both increase clockwise on the downward-y surface.
    cairo_arc(cr, pivot.x, pivot.y, radius, radians(fromDegrees - 90), radians(toDegrees - 90));
}

void drawFace(cairo_t* cr, const MeterGeometry& g) {
    const Rect& w = g.window;
    // Backlit card: warm light from the lamps behind the lower edge.
    cairo_pattern_t* card = cairo_pattern_create_radial((w.left + w.right) / 2, w.bottom + 8, 10,
                                                        (w.left + w.right) / 2, w.bottom, w.width() * 0.82);
    // The radial pattern spreads from a circle of radius 10 centred 8 below the window's bottom
    // out to one of 0.82 of the window width, so the card is brightest at its lower middle.
    addStop(card, 0, Colour::rgb(0xFFF4D2));
    addStop(card, 0.55, Colour::rgb(0xF6DFA4));
    addStop(card, 1, Colour::rgb(0xD2A85E));
    cairo_set_source(cr, card);
    roundedRect(cr, w, 3);
    cairo_fill(cr);
    cairo_pattern_destroy(card);

    const Point pivot = g.pivot;
    const double r = g.scaleRadius;
    // zero is about 16.4°, end stops a degree short of the 47° sweep, and rest is the floor's
    // angle: 0.072 / 1.485 of the sweep gives about −42.4°.
    const double zero = markDegrees(1.0);
    const double end = kSweepEndDegrees - 1.0;
    const double rest = sweepDegrees(sweepFraction(kNeedleFloor));

    // Red zone band above 0 VU, then the black scale line below it.
    setColour(cr, kRed);
    cairo_set_line_width(cr, 3.2);
    // A 3.2-wide stroke centred at r + 1.6 covers r to r + 3.2, so the red band lies just outside
    // the scale line.
    dialArc(cr, pivot, r + 1.6, zero, end);
    cairo_stroke(cr);
    setColour(cr, kInk);
    cairo_set_line_width(cr, 0.7);
    // The thin scale line is black from rest to 0 VU and red from there on, at the same radius.
    dialArc(cr, pivot, r, rest, zero);
    cairo_stroke(cr);
    setColour(cr, kRed);
    dialArc(cr, pivot, r, zero, end);
    cairo_stroke(cr);

    const TextStyle numbers{Weight::kMedium, 8.0, 0.0};
    for (const VUMark& mark : vuMarks()) {
        // Decibels to linear level: −10 VU gives 0.316 and +3 gives 1.413.
        const double level = std::pow(10.0, mark.vu / 20);
        const double angle = markDegrees(level);
        // A mark with a label gets an 8.5 tick and its number at r + 15.5; an unlabelled one gets
        // a 5.5 tick.
        const bool major = !mark.label.empty();
        setColour(cr, mark.red ? kRed : kInk);
        cairo_set_line_width(cr, major ? 1.0 : 0.7);
        strokeRay(cr, pivot, r, r + (major ? 8.5 : 5.5), angle);
        if (major) drawTextCentred(cr, mark.label, numbers, onDial(pivot, r + 15.5, angle));
    }
    // Signs at the scale's ends.
    const TextStyle signs{Weight::kMedium, 11.0, 0.0};
    setColour(cr, kInk);
    // The minus sign sits 3.5° before rest and the plus 2.5° past the end, on the same radius as
    // the numbers.
    drawTextCentred(cr, "\u2212", signs, onDial(pivot, r + 15.5, rest - 3.5));
    setColour(cr, kRed);
    drawTextCentred(cr, "+", signs, onDial(pivot, r + 15.5, end + 2.5));

    // The percentage scale under the arc: 100 % is 0 VU.
    const TextStyle percent{Weight::kRegular, 5.5, 0.0};
    setColour(cr, kInk.withAlpha(0.85));
    cairo_set_line_width(cr, 0.5);
    // Nine ticks inside the arc, at linear levels 0.2 to 1.0, so 100 % falls on 0 VU; multiples of
    // 20 get a longer tick and a number at r − 8.5.
    for (int p = 20; p <= 100; p += 10) {
        const double angle = markDegrees(p / 100.0);
        strokeRay(cr, pivot, r - (p % 20 == 0 ? 4.0 : 2.5), r, angle);
        if (p % 20 == 0) drawTextCentred(cr, std::to_string(p), percent, onDial(pivot, r - 8.5, angle));
    }
    // The percent sign goes just past the 100 mark, at the angle of level 1.3.
    drawTextCentred(cr, "%", percent, onDial(pivot, r - 8.5, markDegrees(1.3)));

    setColour(cr, kInk);
    // Both texts are centred on the pivot's x, at 34 and 21.5 above the window's bottom.
    drawTextCentred(cr, "VU", {Weight::kLight, 17.0, 1.0}, {pivot.x, w.bottom - 34});
    setColour(cr, kInk.withAlpha(0.7));
    drawTextCentred(cr, "CORVANE", {Weight::kMedium, 4.5, 1.2}, {pivot.x, w.bottom - 21.5});
}

void drawNeedle(cairo_t* cr, const MeterGeometry& g, double degrees) {
    const Point tip = onDial(g.pivot, g.needleLength, degrees);
    // The needle starts 30 from the pivot; the part nearer the pivot would lie under the cover,
    // which has radius 40.
    const Point base = onDial(g.pivot, 30, degrees);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The backlight throws a faint shadow of the needle onto the card.
    cairo_set_line_width(cr, 1.6);
    // The shadow is the same line shifted 1.4 right and 2 down, wider and at 0.09 alpha.
    cairo_set_source_rgba(cr, 0.35, 0.2, 0.0, 0.09);
    cairo_move_to(cr, base.x + 1.4, base.y + 2.0);
    cairo_line_to(cr, tip.x + 1.4, tip.y + 2.0);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 0.85);
    cairo_set_source_rgb(cr, 0.06, 0.05, 0.04);
    cairo_move_to(cr, base.x, base.y);
    cairo_line_to(cr, tip.x, tip.y);
    cairo_stroke(cr);
}

// What lies over the needle: the pivot cover, the glass and the bezel.
void drawOverlay(cairo_t* cr, const ImageSpec& shape, const MeterGeometry& g) {
    const Rect& w = g.window;
    // Clipping to the window keeps the cover, the shadow gradient and the reflection inside the
    // glass.
    cairo_save(cr);
    roundedRect(cr, w, 3);
    cairo_clip(cr);
    // Pivot cover.
    cairo_pattern_t* cover = cairo_pattern_create_linear(0, g.pivot.y - 42, 0, w.bottom);
    addStop(cover, 0, Colour::rgb(0x2B2622));
    addStop(cover, 1, Colour::rgb(0x0E0C0B));
    cairo_set_source(cr, cover);
    cairo_arc(cr, g.pivot.x, g.pivot.y, 40, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(cover);
    cairo_set_line_width(cr, 0.6);
    cairo_set_source_rgba(cr, 1, 0.9, 0.7, 0.25);
    // This arc uses cairo's own angles: 200° to 340° passes through 270°, the top of the cover's
    // rim.
    cairo_arc(cr, g.pivot.x, g.pivot.y, 40, radians(200), radians(340));
    cairo_stroke(cr);
    // The bezel's shadow inside the window and the glass's reflection.
    cairo_pattern_t* inner = cairo_pattern_create_linear(0, w.top, 0, w.top + 10);
    addStop(inner, 0, {0, 0, 0, 0.45});
    addStop(inner, 1, {0, 0, 0, 0});
    cairo_set_source(cr, inner);
    // Paints the whole clipped window, but the pattern reaches transparent 10 below the top, and
    // the padding past its last stop is transparent too.
    cairo_paint(cr);
    // The reflection is a slanted quad: its top spans 55 % of the width from the left and its
    // bottom 25 %.
    cairo_move_to(cr, w.left, w.top);
    cairo_line_to(cr, w.left + w.width() * 0.55, w.top);
    cairo_line_to(cr, w.left + w.width() * 0.25, w.bottom);
    cairo_line_to(cr, w.left, w.bottom);
    cairo_close_path(cr);
    cairo_pattern_t* glass = cairo_pattern_create_linear(w.left, w.top, w.left + w.width() * 0.5, w.bottom);
    addStop(glass, 0, {1, 1, 1, 0.16});
    addStop(glass, 1, {1, 1, 1, 0.02});
    cairo_set_source(cr, glass);
    cairo_fill(cr);
    cairo_pattern_destroy(glass);
    cairo_pattern_destroy(inner);
    cairo_restore(cr);

    // Bezel: black anodised frame with a bright lip around the glass.
    const Rect outer{1, 1, shape.width - 1, shape.height - 1};
    // With even-odd filling, the window's rounded rect inside the outer one leaves a hole, so only
    // the frame is filled.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    roundedRect(cr, outer, 6);
    roundedRect(cr, w, 3);
    cairo_pattern_t* frame = cairo_pattern_create_linear(0, outer.top, 0, outer.bottom);
    addStop(frame, 0, Colour::rgb(0x3C3F44));
    addStop(frame, 0.08, Colour::rgb(0x1E2023));
    addStop(frame, 1, Colour::rgb(0x0B0C0D));
    cairo_set_source(cr, frame);
    cairo_fill(cr);
    cairo_pattern_destroy(frame);
    // Winding is restored so later fills, such as the screws, are not affected.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_line_width(cr, 0.8);
    cairo_pattern_t* lip = cairo_pattern_create_linear(0, w.top, 0, w.bottom);
    addStop(lip, 0, Colour::rgb(0x101112));
    addStop(lip, 1, Colour::rgb(0xB8BCC2));
    cairo_set_source(cr, lip);
    // The lip sits 0.4 outside the window, dark at the top and bright at the bottom.
    roundedRect(cr, {w.left - 0.4, w.top - 0.4, w.right + 0.4, w.bottom + 0.4}, 3.4);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 0.6);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    roundedRect(cr, {outer.left + 0.3, outer.top + 0.3, outer.right - 0.3, outer.bottom - 0.3}, 5.7);
    cairo_stroke(cr);
    // One screw of radius 2.2 sits 5 in from each corner.
    for (Point screw : {Point{5, 5}, Point{shape.width - 5, 5}, Point{5, shape.height - 5},
                        Point{shape.width - 5, shape.height - 5}})
        drawScrew(cr, screw, 2.2);
}

} // namespace

std::unique_ptr<Canvas> paintVUMeter() {
    const ImageSpec& shape = imageSpec("MeterVU.png");
    const MeterGeometry g = geometry(shape);
    // The face and overlay do not depend on the frame, so they are drawn once here and reused by
    // every frame.
    Canvas face(shape.width, shape.height);
    drawFace(face.context(), g);
    Canvas overlay(shape.width, shape.height);
    drawOverlay(overlay.context(), shape, g);

    auto canvas = std::make_unique<Canvas>(shape.width, shape.height * shape.frames);
    drawFilmstrip(*canvas, shape.height, shape.frames, [&](cairo_t* cr, int frame) {
        paintCanvas(cr, face, 0, 0);
        cairo_save(cr);
        roundedRect(cr, g.window, 3);
        cairo_clip(cr);
        // With 91 frames, frame 45 gives fraction 0.5, which is 0°, straight up; frame 0 is −47°
        // and frame 90 is +47°.
        drawNeedle(cr, g, sweepDegrees(static_cast<double>(frame) / (shape.frames - 1)));
        cairo_restore(cr);
        paintCanvas(cr, overlay, 0, 0);
    });
    return canvas;
}

} // namespace VelmoranMC::PanelArt
