#pragma once

#include <cairo.h>

#include <numbers>

#include "editor/framework/artwork/TQIconArtwork.h"

// The shared look of the framework's toolbar and overlay icons: one palette, one stroke, one way
// of stacking frames. Coordinates are points; the generator draws at 2 pixels per point.
namespace TQArtwork {

struct Rgb {
    int red, green, blue;
};

inline constexpr Rgb kInk{220, 220, 220};   // a kick button at rest
inline constexpr Rgb kDim{134, 134, 134};   // a switch that is off, secondary marks
inline constexpr Rgb kAccent{14, 150, 204}; // pressed and on
inline constexpr Rgb kBlack{0, 0, 0};       // text on an accent fill
inline constexpr Rgb kWarning{226, 84, 68}; // destructive actions while pressed
inline constexpr double kPi = std::numbers::pi;
inline constexpr double kStroke = 1.5;        // 3 pixels at 2x
inline constexpr double kPressedAlpha = 0.14; // the faint plate behind a pressed button

void setColour(cairo_t* cairo, Rgb colour, double alpha = 1.0);

// Round caps and joins at the family's stroke width, in the given colour.
void useStroke(cairo_t* cairo, Rgb colour, double width = kStroke);

// The nearest position where a 1.5-point line covers whole pixels at 2x (k + 0.25 or k + 0.75).
double crisp(double position);

void roundedRectangle(cairo_t* cairo, double left, double top, double right, double bottom, double radius);

// Two arms from the tip back along the opposite of `angle` (radians, the direction of travel).
void arrowHead(cairo_t* cairo, double tipX, double tipY, double angle, double armLength);

// How one frame of a two-frame image looks.
struct FrameLook {
    Rgb ink;
    bool active; // pressed or on
};

// Kick buttons: up (top) in ink, pressed (below) in the accent on a faint plate.
void drawKickFrames(cairo_t* cairo, double width, double height, FramePainter paint);

// On/off buttons: off (top) dim, on (below) in the accent; the painter decides any fill.
void drawSwitchFrames(cairo_t* cairo, double width, double height, FramePainter paint);

// Menu buttons of the information bar: quieter than the toolbar, dim at rest, accent when opened.
void drawMenuFrames(cairo_t* cairo, double width, double height, FramePainter paint);

// The faint plate of a pressed frame, inset from the cell's edges.
void pressedPlate(cairo_t* cairo, double width, double height);

// Capital letters in the family's typeface, centred on (centreX, centreY) by their cap height,
// with `tracking` points between letters; the baseline sits on the 2x pixel grid.
void capsText(cairo_t* cairo, const char* text, double size, double tracking, double centreX, double centreY,
              bool bold = true);
double capsTextWidth(cairo_t* cairo, const char* text, double size, double tracking, bool bold = true);

} // namespace TQArtwork
