/*
 * Holds the table of every built-in icon and draws one icon onto a cairo context, either through
 * the icon's own whole-image function or by handing its frame layout a glyph painter, each called
 * with one frame's size. The table is read through iconDrawings() and walked until the entry with
 * a null name. drawIcon picks the path from which function pointers are set. The padlock is the
 * only whole-image drawing defined here, and it paints in plain greys rather than the shared
 * palette.
 */
#include "editor/framework/artwork/TQIconArtwork.h"
#include "editor/framework/artwork/TQIconStyle.h"

#include <numbers>

namespace TQArtwork {
namespace {

// Grey level from 0 to 1 for all three channels. This overload is local to the file and takes a
// double, so it does not clash with the Rgb overload from TQIconStyle.h.
void setColour(cairo_t* cairo, double grey) {
    cairo_set_source_rgb(cairo, grey, grey, grey);
}

// Height of every two-frame icon: rest frame on top and pressed or on frame below, each one
// toolbar cell high.
constexpr double kTwoCells = 2 * kCell;

// Each entry either sets `draw` alone or sets `layout` and `glyph` together. The last entry has a
// null name and ends the list for anyone walking it. LockIcon is the only single-frame entry.
const IconDrawing kIcons[] = {
    {"LockIcon", 12, 14, 1, &drawLockIcon, nullptr, nullptr},
    {"BypassButton", kBypassWidth, kTwoCells, 2, nullptr, &drawSwitchFrames, &powerSymbol},
    {"UndoButton", kCell, kTwoCells, 2, nullptr, &drawKickFrames, &undoArrow},
    {"RedoButton", kCell, kTwoCells, 2, nullptr, &drawKickFrames, &redoArrow},
    {"BankButtons", 4 * kBankCellWidth, kTwoCells, 2, &drawBankButtons, nullptr, nullptr},
    {"BankButtonsCompact", 4 * kBankCellWidthCompact, kTwoCells, 2, &drawBankButtonsCompact, nullptr,
     nullptr},
    {"CopyButton", kCopyWidth, kTwoCells, 2, nullptr, &drawKickFrames, &copyWord},
    {"PasteButton", kPasteWidth, kTwoCells, 2, nullptr, &drawKickFrames, &pasteWord},
    {"ResetButton", kResetWidth, kTwoCells, 2, nullptr, &drawKickFrames, &resetWord},
    {"CopyButtonCompact", kCell, kTwoCells, 2, nullptr, &drawKickFrames, &twoSheets},
    {"PasteButtonCompact", kCell, kTwoCells, 2, nullptr, &drawKickFrames, &clipboard},
    {"ResetButtonCompact", kCell, kTwoCells, 2, nullptr, &drawKickFrames, &circularArrow},
    {"MidiLearnButton", kMidiLearnWidth, kTwoCells, 2, nullptr, &drawSwitchFrames, &learnLabel},
    {"AllNotesOffButton", kCell, kTwoCells, 2, nullptr, &drawKickFrames, &noteStruckThrough},
    {"ExtraButton", kCell, kTwoCells, 2, nullptr, &drawSwitchFrames, &sparkle},
    {"VendorLogo", kVendorLogoWidth, kTwoCells, 2, &drawVendorLogo, nullptr, nullptr},
    {"InfoMenuButton", kCell, kTwoCells, 2, nullptr, &drawMenuFrames, &infoSign},
    {"PluginInfoMenuButton", kCell, kTwoCells, 2, nullptr, &drawMenuFrames, &chip},
    {"RemoveButton", kCell, kTwoCells, 2, &drawRemoveButton, nullptr, nullptr},
    {nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
};

} // namespace

// Returns the start of the table, not a count; callers stop at the null name.
const IconDrawing* iconDrawings() {
    return kIcons;
}

// Uses the whole-image drawing when there is one. Otherwise it gives the layout one frame's
// height, for example 48 / 2 = 24 points for a two-frame button. The `frames > 0` test keeps the
// sentinel and bad entries from dividing by zero. An entry with neither path draws nothing.
void drawIcon(cairo_t* cairo, const IconDrawing& icon) {
    if (icon.draw != nullptr)
        icon.draw(cairo);
    else if (icon.layout != nullptr && icon.glyph != nullptr && icon.frames > 0)
        icon.layout(cairo, icon.width, icon.height / icon.frames, icon.glyph);
}

// A padlock of 12 x 14 points: a light body with a dark rim and keyhole, an outlined shackle,
// readable on dark and light panels alike.
void drawLockIcon(cairo_t* cairo) {
    // All coordinates are fixed points inside the 12 x 14 box, so the icon does not scale with any
    // argument.
    const double pi = std::numbers::pi;
    // Shackle: dark outline first, the light metal over it.
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_BUTT);
    // Drops any path left over from earlier drawing so the shackle starts clean.
    cairo_new_path(cairo);
    cairo_move_to(cairo, 3.25, 7.0);
    cairo_line_to(cairo, 3.25, 4.5);
    // The arc from pi to 2 pi is centred at (6, 4.5) with radius 2.75. It runs over the top to y =
    // 1.75 and joins the legs at x = 3.25 and x = 8.75.
    cairo_arc(cairo, 6.0, 4.5, 2.75, pi, 2 * pi);
    cairo_line_to(cairo, 8.75, 7.0);
    setColour(cairo, 0.1);
    cairo_set_line_width(cairo, 2.5);
    // The wide dark stroke is kept and the 1-point light stroke goes over the same path. That
    // leaves a 0.75-point dark rim on each side of the metal.
    cairo_stroke_preserve(cairo);
    setColour(cairo, 0.78);
    cairo_set_line_width(cairo, 1.0);
    cairo_stroke(cairo);

    // Body.
    roundedRectangle(cairo, 1.0, 6.5, 11.0, 13.5, 1.5);
    // The shackle legs end at y = 7.0, below the body's top at 6.5, so this fill hides their ends.
    setColour(cairo, 0.95);
    cairo_fill_preserve(cairo);
    setColour(cairo, 0.1);
    cairo_set_line_width(cairo, 1.0);
    cairo_stroke(cairo);

    // Keyhole.
    setColour(cairo, 0.1);
    // The keyhole is a round head at y = 9.5 with a 1-point slot hanging down to 12.0, both filled
    // dark on the light body.
    cairo_arc(cairo, 6.0, 9.5, 1.25, 0, 2 * pi);
    cairo_fill(cairo);
    cairo_rectangle(cairo, 5.5, 9.5, 1.0, 2.5);
    cairo_fill(cairo);
}

} // namespace TQArtwork
