/*
 * Drawing helpers shared by the artwork painters. setColour and addStop pass a Colour to cairo.
 * softShadow, drawScrew and the others fill directly, while roundedRect only builds a path for the
 * caller to fill or stroke. brushGrain works on raw pixels instead: it rewrites a band of rows in
 * an image surface, adding long horizontal streaks that are mirrored about the vertical centre
 * line.
 */
#include "product/editor/artwork/Materials.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace VelmoranMC::PanelArt {

void setColour(cairo_t* cr, const Colour& colour) {
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
}

void addStop(cairo_pattern_t* pattern, double offset, const Colour& colour) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, colour.r, colour.g, colour.b, colour.a);
}

// The shadow is opaque at radius − softness, down to 45% at radius, and gone at radius + softness.
// A softness larger than the radius puts the inner circle at the centre.
void softShadow(cairo_t* cr, Point centre, double radius, double softness, double opacity) {
    cairo_pattern_t* shadow = cairo_pattern_create_radial(
        centre.x, centre.y, std::max(radius - softness, 0.0), centre.x, centre.y, radius + softness);
    addStop(shadow, 0, {0, 0, 0, opacity});
    addStop(shadow, 0.5, {0, 0, 0, opacity * 0.45});
    addStop(shadow, 1, {0, 0, 0, 0});
    cairo_set_source(cr, shadow);
    cairo_arc(cr, centre.x, centre.y, radius + softness, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);
}

// Adds a closed sub-path clockwise from the top-right corner. A radius above half the shorter side
// makes the corner arcs overlap.
void roundedRect(cairo_t* cr, const Rect& rect, double radius) {
    const double pi = std::numbers::pi;
    cairo_new_sub_path(cr);
    cairo_arc(cr, rect.right - radius, rect.top + radius, radius, -pi / 2, 0);
    cairo_arc(cr, rect.right - radius, rect.bottom - radius, radius, 0, pi / 2);
    cairo_arc(cr, rect.left + radius, rect.bottom - radius, radius, pi / 2, pi);
    cairo_arc(cr, rect.left + radius, rect.top + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void drawScrew(cairo_t* cr, Point c, double radius) {
    const double pi = std::numbers::pi;
    // Lit from above, so screws on both halves of the panel look alike.
    softShadow(cr, {c.x, c.y + 0.8}, radius, 1.2, 0.6);
    cairo_pattern_t* head = cairo_pattern_create_linear(c.x, c.y - radius, c.x, c.y + radius);
    addStop(head, 0, Colour::rgb(0xE4E6E8));
    addStop(head, 0.5, Colour::rgb(0x9A9EA3));
    addStop(head, 1, Colour::rgb(0x4E5257));
    cairo_set_source(cr, head);
    cairo_arc(cr, c.x, c.y, radius, 0, 2 * pi);
    cairo_fill(cr);
    cairo_pattern_destroy(head);
    cairo_set_line_width(cr, 0.4);
    setColour(cr, {0, 0, 0, 0.5});
    cairo_arc(cr, c.x, c.y, radius - 0.2, 0, 2 * pi);
    cairo_stroke(cr);
    // The hex socket.
    const double socket = radius * 0.42;
    cairo_new_path(cr);
    for (int corner = 0; corner < 6; ++corner) {
        // Corners start at 30°, so the socket has points at top and bottom and flat sides left and
        // right.
        const double a = pi / 6 + corner * pi / 3;
        cairo_line_to(cr, c.x + socket * std::cos(a), c.y + socket * std::sin(a));
    }
    cairo_close_path(cr);
    setColour(cr, Colour::rgb(0x141516));
    cairo_fill(cr);
}

void brushGrain(cairo_surface_t* surface, int top, int bottom, double strength, uint32_t seed) {
    // Pixels are edited directly, so pending cairo drawing is flushed first and the surface marked
    // dirty afterwards.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int half = width / 2;
    Grain grain(seed);
    // Streaks: each row gets a base shade and a few long, faint strokes along it.
    std::vector<double> stroke(static_cast<size_t>(half));
    // top is clamped to 0 but bottom is not, so bottom must not exceed the surface height.
    for (int y = std::max(top, 0); y < bottom; ++y) {
        // Each row gets a base shade within ±0.3. Then four strokes of 40 to 339 pixels, each
        // within ±0.45, are cut off at the mirror axis.
        const double rowShade = (grain.next() - 0.5) * 0.6;
        std::fill(stroke.begin(), stroke.end(), rowShade);
        for (int n = 0; n < 4; ++n) {
            const int start = static_cast<int>(grain.next() * half);
            const int length = 40 + static_cast<int>(grain.next() * 300);
            const double shade = (grain.next() - 0.5) * 0.9;
            for (int x = start; x < std::min(start + length, half); ++x)
                stroke[static_cast<size_t>(x)] += shade;
        }
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const int fromAxis = x < half ? half - 1 - x : x - half;
            const double delta = stroke[static_cast<size_t>(fromAxis)] * strength * 255.0;
            const uint32_t pixel = row[x];
            // Pixels are read as premultiplied 32-bit ARGB with alpha in the top byte. The offset
            // is scaled by alpha and each channel is clamped to alpha, so transparent areas stay
            // untouched.
            const int alpha = static_cast<int>(pixel >> 24);
            auto channel = [&](int shift) {
                const int value = static_cast<int>((pixel >> shift) & 0xFF);
                return static_cast<uint32_t>(
                    std::clamp(value + static_cast<int>(std::lround(delta * alpha / 255.0)), 0, alpha));
            };
            row[x] =
                (static_cast<uint32_t>(alpha) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
        }
    }
    cairo_surface_mark_dirty(surface);
}

} // namespace VelmoranMC::PanelArt
