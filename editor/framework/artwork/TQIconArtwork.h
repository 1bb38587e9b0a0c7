#pragma once

#include <cairo.h>

// The framework's built-in icons, drawn with cairo in points onto a surface of twice the size.
namespace TQArtwork {

struct IconDrawing {
    const char* name; // the PNG's file name without ".png"; also its name in the library
    double width;     // points, the whole image
    double height;    // points, the whole image: `frames` frames stacked from the top
    int frames;
    void (*draw)(cairo_t* cairo);
};

// Every icon the generator writes; the list ends with a null name.
const IconDrawing* iconDrawings();

// The toolbar's height, and the width of a symbol button's frame.
inline constexpr double kCell = 24;
// Frame widths in points where they are not one toolbar cell.
inline constexpr double kBypassWidth = 32;
inline constexpr double kMidiLearnWidth = 48;
inline constexpr double kCopyWidth = 44;
inline constexpr double kPasteWidth = 48;
inline constexpr double kResetWidth = 48;
inline constexpr double kVendorLogoWidth = 96;
inline constexpr double kBankCellWidth = 28;
inline constexpr double kBankCellWidthCompact = 20;

void drawLockIcon(cairo_t* cairo);

void drawBypassButton(cairo_t* cairo);
void drawUndoButton(cairo_t* cairo);
void drawRedoButton(cairo_t* cairo);
void drawMidiLearnButton(cairo_t* cairo);
void drawAllNotesOffButton(cairo_t* cairo);
void drawExtraButton(cairo_t* cairo);

void drawBankButtons(cairo_t* cairo);
void drawBankButtonsCompact(cairo_t* cairo);
void drawCopyButton(cairo_t* cairo);
void drawPasteButton(cairo_t* cairo);
void drawResetButton(cairo_t* cairo);
void drawCopyButtonCompact(cairo_t* cairo);
void drawPasteButtonCompact(cairo_t* cairo);
void drawResetButtonCompact(cairo_t* cairo);

void drawVendorLogo(cairo_t* cairo);
void drawInfoMenuButton(cairo_t* cairo);
void drawPluginInfoMenuButton(cairo_t* cairo);
void drawRemoveButton(cairo_t* cairo);

} // namespace TQArtwork
