/*
 * Paints the toolbar images as filmstrips. paintToolbarIcon looks up the image's size and frame
 * count and makes one canvas tall enough for all frames. drawFilmstrip then calls back once per
 * frame with a context for that frame. The file name picks the painter: the two fixed icons draw
 * the same picture in every frame, and any other name gets the key-in button, which is lit only in
 * frame 1.
 */
#include <numbers>

#include "product/editor/artwork/ArtGeometry.h"
#include "product/editor/artwork/Materials.h"
#include "product/editor/artwork/Painters.h"
#include "product/editor/artwork/PanelLayout.h"
#include "product/editor/artwork/Typeface.h"

namespace VelmoranMC::PanelArt {

namespace {

constexpr Colour kIconLine = Colour::rgb(0xE4E6E8);
constexpr Colour kToolbarBlue = Colour::rgb(0x0E96CC); // 14/150/204
constexpr Colour kIdleGrey = Colour::rgb(0x8C8F93);

// Dry and wet, overlapping.
void drawMixIcon(cairo_t* cr, double w, double h) {
    // The centres sit 3.2 either side of the middle, so the two circles of radius 5.8 overlap
    // across 2 × 5.8 − 6.4 = 5.2 points.
    const double r = 5.8;
    cairo_set_line_width(cr, 1.3);
    cairo_arc(cr, w / 2 - 3.2, h / 2, r, 0, 2 * kPi);
    // Starts a new sub-path so the second circle is not joined to the end of the first by a
    // straight line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, w / 2 + 3.2, h / 2, r, 0, 2 * kPi);
    setColour(cr, kIconLine);
    cairo_stroke(cr);
    // Clipping to the left circle and then filling the right one tints only the lens where both
    // overlap; the save and restore drop the clip afterwards.
    cairo_save(cr);
    cairo_arc(cr, w / 2 - 3.2, h / 2, r, 0, 2 * kPi);
    cairo_clip(cr);
    cairo_arc(cr, w / 2 + 3.2, h / 2, r, 0, 2 * kPi);
    setColour(cr, kIconLine.withAlpha(0.45));
    cairo_fill(cr);
    cairo_restore(cr);
}

// A high-pass response: rising from the left, flat above its corner.
void drawSideChainIcon(cairo_t* cr, double w, double h) {
    // A faint axis 4.5 above the bottom edge, drawn before the brighter response curve on top of
    // it.
    cairo_set_line_width(cr, 0.8);
    setColour(cr, kIconLine.withAlpha(0.4));
    cairo_move_to(cr, 3, h - 4.5);
    cairo_line_to(cr, w - 2, h - 4.5);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColour(cr, kIconLine);
    cairo_move_to(cr, 4.5, h - 5.5);
    // The curve climbs from near the axis to 7.5 below the top, reaching it at x = 13, which is
    // the corner; from there the straight line keeps it flat to the right edge.
    cairo_curve_to(cr, 8.5, h - 7.5, 9.0, 8.0, 13.0, 7.5);
    cairo_line_to(cr, w - 3, 7.5);
    cairo_stroke(cr);
}

void drawKeyInButton(cairo_t* cr, double w, double h, bool on) {
    // Every frame starts from an opaque black background over the whole frame.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    // The pill is inset 4.5 at the sides and 5.5 at the top and bottom.
    const Rect pill{4.5, 5.5, w - 4.5, h - 5.5};
    roundedRect(cr, pill, 3);
    if (on) {
        setColour(cr, kToolbarBlue.withAlpha(0.25));
        // fill_preserve keeps the pill path, so the stroke below outlines the same shape that was
        // tinted.
        cairo_fill_preserve(cr);
    }
    cairo_set_line_width(cr, 1.0);
    setColour(cr, on ? kToolbarBlue : kIdleGrey.withAlpha(0.7));
    cairo_stroke(cr);
    // The lit label is the blue mixed with white by 0.25; the idle label is the full grey while
    // its outline is at 0.7 alpha.
    setColour(cr, on ? kToolbarBlue.mixed(Colour::rgb(0xFFFFFF), 0.25) : kIdleGrey);
    drawTextCentred(cr, "KEY IN", {Weight::kMedium, 7.5, 0.8}, {w / 2, h / 2});
}

} // namespace

std::unique_ptr<Canvas> paintToolbarIcon(std::string_view file) {
    const ImageSpec& shape = imageSpec(file);
    auto canvas = std::make_unique<Canvas>(shape.width, shape.height * shape.frames);
    drawFilmstrip(*canvas, shape.height, shape.frames, [&](cairo_t* cr, int frame) {
        // The file name is compared on every frame; only frame 1 draws the button lit, and every
        // other frame draws it idle.
        if (file == "Mix.png")
            drawMixIcon(cr, shape.width, shape.height);
        else if (file == "SideChain.png")
            drawSideChainIcon(cr, shape.width, shape.height);
        else
            drawKeyInButton(cr, shape.width, shape.height, frame == 1);
    });
    return canvas;
}

} // namespace VelmoranMC::PanelArt
