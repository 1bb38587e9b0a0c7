#pragma once

#include <cairo.h>

#include <string>

#include "product/editor/artwork/ArtGeometry.h"

// Text in the Roboto faces only (a font map of its own, so the machine's other fonts never stand in),
// unhinted, so every build draws the same pixels.
namespace VelmoranMC::PanelArt {

enum class Weight { kLight, kRegular, kMedium, kBlack };

struct TextStyle {
    Weight weight = Weight::kMedium;
    double size = 7.0;     // points
    double tracking = 0.0; // extra space between letters, points
};

// Where a text sits: its advance width and its cap-height box around (centre.x, centre.y).
struct TextExtent {
    double width = 0.0;
    double capHeight = 0.0;
};

TextExtent measureText(const std::string& text, const TextStyle& style);

// The box that drawTextCentred fills for this centre (advance width x cap height).
Rect textBox(const std::string& text, const TextStyle& style, Point centre);

// Draws with the current source; the cap-height box is centred on `centre`.
void drawTextCentred(cairo_t* cr, const std::string& text, const TextStyle& style, Point centre);

// Baseline-left placement for running text.
void drawTextAt(cairo_t* cr, const std::string& text, const TextStyle& style, Point baselineLeft);

std::string upperCase(std::string text);

} // namespace VelmoranMC::PanelArt
