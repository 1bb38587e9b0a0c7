/*
 * Shared drawing tools for the icon family: palette conversion, stroke setup, pixel snapping,
 * rounded plates, arrowheads and letter-spaced capital text. It also holds the three frame layouts
 * that stack a rest frame and a pressed or on frame one cell apart. Each layout brackets its work
 * in cairo_save and cairo_restore, so the caller's transform and source survive. The text
 * functions set the typeface, then measure letter by letter with the same advance-plus-tracking
 * rule they draw with, so the measured ink matches what is painted.
 */
#include "editor/framework/artwork/TQIconStyle.h"

#include <cmath>
#include <numbers>

namespace TQArtwork {
namespace {

constexpr double kArrowSpread = 0.8; // radians either side of the shaft: a slightly open chevron

// The face is asked for by family name, so cairo falls back to another face when that family is
// missing. The options object is created, applied to the context and destroyed at once.
void useTypeface(cairo_t* cairo, double size, bool bold) {
    cairo_select_font_face(cairo, "Roboto", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cairo, size);
    // Unhinted outlines and exact advances: the letters keep their drawn shape at 2x and centre exactly.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cairo, options);
    cairo_font_options_destroy(options);
}

// Horizontal ink extent of a run of text, relative to where the pen starts.
struct InkSpan {
    double left, right; // from the pen's start
};

// Steps through the text one byte at a time and measures each letter alone. The pen moves by each
// letter's advance plus `tracking`. Left is the first letter's bearing, and right is the ink edge
// of the last letter. Empty text gives {0, 0}.
InkSpan inkSpan(cairo_t* cairo, const char* text, double tracking) {
    InkSpan span{0, 0};
    double pen = 0;
    bool first = true;
    for (const char* letter = text; *letter != '\0'; ++letter) {
        const char glyph[2] = {*letter, '\0'};
        cairo_text_extents_t extents;
        cairo_text_extents(cairo, glyph, &extents);
        if (first) span.left = extents.x_bearing;
        first = false;
        span.right = pen + extents.x_bearing + extents.width;
        pen += extents.x_advance + tracking;
    }
    return span;
}

} // namespace

// Takes 0–255 channels and converts them to cairo's 0–1 range, so 220 becomes about 0.863.
void setColour(cairo_t* cairo, Rgb colour, double alpha) {
    cairo_set_source_rgba(cairo, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, alpha);
}

void useStroke(cairo_t* cairo, Rgb colour, double width) {
    setColour(cairo, colour);
    cairo_set_line_width(cairo, width);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
}

// Snaps to the nearest half point offset by a quarter. Example: 12 gives (11.75 * 2) = 23.5, which
// rounds to 24, so 12 + 0.25 = 12.25. An input of 11.75 comes back unchanged.
double crisp(double position) {
    return std::round((position - 0.25) * 2) / 2 + 0.25;
}

// Starts a new sub-path so no line joins it to an earlier current point. It adds the corners
// clockwise from the top right. The radius should not exceed half the shorter side, or the arcs
// overlap.
void roundedRectangle(cairo_t* cairo, double left, double top, double right, double bottom, double radius) {
    const double pi = std::numbers::pi;
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, right - radius, top + radius, radius, -pi / 2, 0);
    cairo_arc(cairo, right - radius, bottom - radius, radius, 0, pi / 2);
    cairo_arc(cairo, left + radius, bottom - radius, radius, pi / 2, pi);
    cairo_arc(cairo, left + radius, top + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cairo);
}

// Each arm leaves the tip at the reverse of travel, plus or minus kArrowSpread. For the undo
// arrow, angle pi gives back = 2 pi, so both arms open to the right, one up and one down.
void arrowHead(cairo_t* cairo, double tipX, double tipY, double angle, double armLength) {
    const double back = angle + std::numbers::pi;
    cairo_move_to(cairo, tipX + armLength * std::cos(back - kArrowSpread),
                  tipY + armLength * std::sin(back - kArrowSpread));
    cairo_line_to(cairo, tipX, tipY);
    cairo_line_to(cairo, tipX + armLength * std::cos(back + kArrowSpread),
                  tipY + armLength * std::sin(back + kArrowSpread));
}

// The plate is inset 2 points on every side with 4-point corners, in white at kPressedAlpha over
// whatever lies behind.
void pressedPlate(cairo_t* cairo, double width, double height) {
    roundedRectangle(cairo, 2, 2, width - 2, height - 2, 4);
    cairo_set_source_rgba(cairo, 1, 1, 1, kPressedAlpha);
    cairo_fill(cairo);
}

// The second frame is drawn `height` lower by translating. The plate is painted before the glyph
// so the glyph stays on top. The restore undoes the translation for the caller.
void drawKickFrames(cairo_t* cairo, double width, double height, FramePainter paint) {
    cairo_save(cairo);
    paint(cairo, width, height, FrameLook{kInk, false});
    cairo_translate(cairo, 0, height);
    pressedPlate(cairo, width, height);
    paint(cairo, width, height, FrameLook{kAccent, true});
    cairo_restore(cairo);
}

// Unlike kick and menu frames, no plate is painted here; a glyph such as the learn label fills its
// own on state.
void drawSwitchFrames(cairo_t* cairo, double width, double height, FramePainter paint) {
    cairo_save(cairo);
    paint(cairo, width, height, FrameLook{kDim, false});
    cairo_translate(cairo, 0, height);
    paint(cairo, width, height, FrameLook{kAccent, true});
    cairo_restore(cairo);
}

// Same steps as drawKickFrames except the rest frame uses kDim instead of kInk.
void drawMenuFrames(cairo_t* cairo, double width, double height, FramePainter paint) {
    cairo_save(cairo);
    paint(cairo, width, height, FrameLook{kDim, false});
    cairo_translate(cairo, 0, height);
    pressedPlate(cairo, width, height);
    paint(cairo, width, height, FrameLook{kAccent, true});
    cairo_restore(cairo);
}

// Returns ink width from the first letter's left edge to the last letter's right edge, not the
// total advance. The save and restore keep the font change from leaking to the caller.
double capsTextWidth(cairo_t* cairo, const char* text, double size, double tracking, bool bold) {
    cairo_save(cairo);
    useTypeface(cairo, size, bold);
    const InkSpan span = inkSpan(cairo, text, tracking);
    cairo_restore(cairo);
    return span.right - span.left;
}

// Centres horizontally on the middle of the ink span. Vertically it uses half the height of "H",
// whose y_bearing is negative. Example: centreY 12 with y_bearing -7 gives 12 + 3.5 = 15.5 for the
// baseline, rounded to the nearest half point, which is a whole pixel at 2x.
void capsText(cairo_t* cairo, const char* text, double size, double tracking, double centreX, double centreY,
              bool bold) {
    cairo_save(cairo);
    useTypeface(cairo, size, bold);
    cairo_text_extents_t capital;
    cairo_text_extents(cairo, "H", &capital);
    const InkSpan span = inkSpan(cairo, text, tracking);
    double pen = centreX - (span.left + span.right) / 2;
    const double baseline = std::round((centreY - capital.y_bearing / 2) * 2) / 2;
    for (const char* letter = text; *letter != '\0'; ++letter) {
        const char glyph[2] = {*letter, '\0'};
        cairo_move_to(cairo, pen, baseline);
        cairo_show_text(cairo, glyph);
        cairo_text_extents_t extents;
        cairo_text_extents(cairo, glyph, &extents);
        pen += extents.x_advance + tracking;
    }
    cairo_restore(cairo);
}

} // namespace TQArtwork
