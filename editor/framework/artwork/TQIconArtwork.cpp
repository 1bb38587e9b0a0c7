#include "editor/framework/artwork/TQIconArtwork.h"
#include "editor/framework/artwork/TQIconStyle.h"

#include <numbers>

namespace TQArtwork {
namespace {

void setColour(cairo_t* cairo, double grey) {
    cairo_set_source_rgb(cairo, grey, grey, grey);
}

constexpr double kTwoCells = 2 * kCell;

const IconDrawing kIcons[] = {
    {"LockIcon", 12, 14, 1, &drawLockIcon},
    {"BypassButton", kBypassWidth, kTwoCells, 2, &drawBypassButton},
    {"UndoButton", kCell, kTwoCells, 2, &drawUndoButton},
    {"RedoButton", kCell, kTwoCells, 2, &drawRedoButton},
    {"BankButtons", 4 * kBankCellWidth, kTwoCells, 2, &drawBankButtons},
    {"BankButtonsCompact", 4 * kBankCellWidthCompact, kTwoCells, 2, &drawBankButtonsCompact},
    {"CopyButton", kCopyWidth, kTwoCells, 2, &drawCopyButton},
    {"PasteButton", kPasteWidth, kTwoCells, 2, &drawPasteButton},
    {"ResetButton", kResetWidth, kTwoCells, 2, &drawResetButton},
    {"CopyButtonCompact", kCell, kTwoCells, 2, &drawCopyButtonCompact},
    {"PasteButtonCompact", kCell, kTwoCells, 2, &drawPasteButtonCompact},
    {"ResetButtonCompact", kCell, kTwoCells, 2, &drawResetButtonCompact},
    {"MidiLearnButton", kMidiLearnWidth, kTwoCells, 2, &drawMidiLearnButton},
    {"AllNotesOffButton", kCell, kTwoCells, 2, &drawAllNotesOffButton},
    {"ExtraButton", kCell, kTwoCells, 2, &drawExtraButton},
    {"VendorLogo", kVendorLogoWidth, kTwoCells, 2, &drawVendorLogo},
    {"InfoMenuButton", kCell, kTwoCells, 2, &drawInfoMenuButton},
    {"PluginInfoMenuButton", kCell, kTwoCells, 2, &drawPluginInfoMenuButton},
    {"RemoveButton", kCell, kTwoCells, 2, &drawRemoveButton},
    {nullptr, 0, 0, 0, nullptr},
};

} // namespace

const IconDrawing* iconDrawings() {
    return kIcons;
}

// A padlock of 12 x 14 points: a light body with a dark rim and keyhole, an outlined shackle,
// readable on dark and light panels alike.
void drawLockIcon(cairo_t* cairo) {
    const double pi = std::numbers::pi;
    // Shackle: dark outline first, the light metal over it.
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_BUTT);
    cairo_new_path(cairo);
    cairo_move_to(cairo, 3.25, 7.0);
    cairo_line_to(cairo, 3.25, 4.5);
    cairo_arc(cairo, 6.0, 4.5, 2.75, pi, 2 * pi);
    cairo_line_to(cairo, 8.75, 7.0);
    setColour(cairo, 0.1);
    cairo_set_line_width(cairo, 2.5);
    cairo_stroke_preserve(cairo);
    setColour(cairo, 0.78);
    cairo_set_line_width(cairo, 1.0);
    cairo_stroke(cairo);

    // Body.
    roundedRectangle(cairo, 1.0, 6.5, 11.0, 13.5, 1.5);
    setColour(cairo, 0.95);
    cairo_fill_preserve(cairo);
    setColour(cairo, 0.1);
    cairo_set_line_width(cairo, 1.0);
    cairo_stroke(cairo);

    // Keyhole.
    setColour(cairo, 0.1);
    cairo_arc(cairo, 6.0, 9.5, 1.25, 0, 2 * pi);
    cairo_fill(cairo);
    cairo_rectangle(cairo, 5.5, 9.5, 1.0, 2.5);
    cairo_fill(cairo);
}

} // namespace TQArtwork
