#pragma once

#include <cairo.h>

// The framework's built-in icons, drawn with cairo in points onto a surface of twice the size.
namespace TQArtwork {

struct FrameLook;
// Draws the glyph of one frame of a button (TQIconStyle.h).
using FramePainter = void (*)(cairo_t* cairo, double width, double height, const FrameLook& look);
// Lays a button's frames out around its glyph: drawKickFrames, drawSwitchFrames or drawMenuFrames.
using FrameLayout = void (*)(cairo_t* cairo, double width, double height, FramePainter glyph);

struct IconDrawing {
    const char* name; // the PNG's file name without ".png"; also its name in the library
    double width;     // points, the whole image
    double height;    // points, the whole image: `frames` frames stacked from the top
    int frames;
    // The whole image; or, where null, `layout` around `glyph` in frames of width x height / frames.
    void (*draw)(cairo_t* cairo);
    FrameLayout layout;
    FramePainter glyph;
};

// Draws an icon in points from the top left.
void drawIcon(cairo_t* cairo, const IconDrawing& icon);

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

void drawBankButtons(cairo_t* cairo);
void drawBankButtonsCompact(cairo_t* cairo);
void drawVendorLogo(cairo_t* cairo);
void drawRemoveButton(cairo_t* cairo);

// The buttons' glyphs (FramePainter). Toolbar:
void powerSymbol(cairo_t* cairo, double width, double height, const FrameLook& look);
void undoArrow(cairo_t* cairo, double width, double height, const FrameLook& look);
void redoArrow(cairo_t* cairo, double width, double height, const FrameLook& look);
void learnLabel(cairo_t* cairo, double width, double height, const FrameLook& look);
void noteStruckThrough(cairo_t* cairo, double width, double height, const FrameLook& look);
void sparkle(cairo_t* cairo, double width, double height, const FrameLook& look);
// Banks, as words and as symbols:
void copyWord(cairo_t* cairo, double width, double height, const FrameLook& look);
void pasteWord(cairo_t* cairo, double width, double height, const FrameLook& look);
void resetWord(cairo_t* cairo, double width, double height, const FrameLook& look);
void twoSheets(cairo_t* cairo, double width, double height, const FrameLook& look);
void clipboard(cairo_t* cairo, double width, double height, const FrameLook& look);
void circularArrow(cairo_t* cairo, double width, double height, const FrameLook& look);
// Information bar:
void infoSign(cairo_t* cairo, double width, double height, const FrameLook& look);
void chip(cairo_t* cairo, double width, double height, const FrameLook& look);

} // namespace TQArtwork
