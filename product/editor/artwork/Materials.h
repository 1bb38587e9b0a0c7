#pragma once

#include <cairo.h>

#include <cstdint>

#include "product/editor/artwork/ArtGeometry.h"

// Shared finishes: colours, brushed metal, shadows, screws.
namespace VelmoranMC::PanelArt {

struct Colour {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 1.0;

    static constexpr Colour rgb(uint32_t hex, double alpha = 1.0) {
        return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha};
    }
    Colour withAlpha(double alpha) const { return {r, g, b, alpha}; }
    Colour scaled(double factor) const { return {r * factor, g * factor, b * factor, a}; }
    Colour mixed(const Colour& other, double t) const {
        return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t, a + (other.a - a) * t};
    }
};

namespace Palette {
inline constexpr Colour kFaceplate = Colour::rgb(0x2A2C30);
inline constexpr Colour kLegend = Colour::rgb(0xECE6D6);
inline constexpr Colour kAccent = Colour::rgb(0xCFAE6E);
inline constexpr Colour kEngraveDark = Colour::rgb(0x000000, 0.55);
inline constexpr Colour kEngraveLight = Colour::rgb(0xFFFFFF, 0.10);
} // namespace Palette

void setColour(cairo_t* cr, const Colour& colour);
void addStop(cairo_pattern_t* pattern, double offset, const Colour& colour);

// Fills a circle with a soft shadow fading out over `softness` points.
void softShadow(cairo_t* cr, Point centre, double radius, double softness, double opacity);

void roundedRect(cairo_t* cr, const Rect& rect, double radius);

// A hex socket cap screw seen from the front.
void drawScrew(cairo_t* cr, Point centre, double radius);

// Fine horizontal grain on the pixels of `surface` inside rows [top, bottom) (pixels), mirror-symmetric
// about the surface's vertical centre line; `seed` keeps it the same in every build.
void brushGrain(cairo_surface_t* surface, int top, int bottom, double strength, uint32_t seed);

// A deterministic pseudo-random sequence in [0, 1).
class Grain {
public:
    explicit Grain(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return (state_ & 0xFFFFFF) / static_cast<double>(0x1000000);
    }

private:
    uint32_t state_;
};

} // namespace VelmoranMC::PanelArt
