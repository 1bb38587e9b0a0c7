/*
 * Renders every icon at two pixels per point and composes one review PNG: a row per icon with each
 * frame on a dark cell, then mock bars built from those same renders, shown at 2x and scaled to
 * 1x. Bar items find their icon by name, so a name matching no icon takes no room. Icon renders
 * live until the sheet is written; each bar is freed right after it is painted.
 */
#include "editor/framework/artwork/TQContactSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace TQArtwork {
namespace {

// The sheet is drawn in pixels; point sizes are multiplied by kPixelsPerPoint.
constexpr double kMargin = 32;
// Left column of each icon row, in pixels, holding its name and size labels; the frames start
// after it.
constexpr double kLabelColumn = 400;
constexpr double kGap = 24;
constexpr double kBarWidth = 600; // points: a mock editor's width
// Grey laid behind RemoveButton's frames instead of the near-black cell colour.
constexpr double kOverlayGrey = 56.0 / 255;

// An icon with its 2x render, frames stacked vertically: one frame is the full width and a
// frames-th of the height, so 24 x 48 pt with 2 frames gives 48 x 48 px frames.
struct Rendered {
    const IconDrawing* icon = nullptr;
    cairo_surface_t* image = nullptr;
    double frameWidth() const { return icon->width * kPixelsPerPoint; }
    double frameHeight() const { return icon->height * kPixelsPerPoint / icon->frames; }
};

// One item of a mock bar: an icon's frame, a bank strip with one cell on, or a spacer.
struct BarItem {
    // The later fields default, so {"UndoButton"} means frame 0, no spacer and no bank strip.
    const char* name; // null for a spacer
    int frame = 0;
    double spacer = 0; // points
    int bankOn = -1;   // a bank strip: the cell shown on
};

void label(cairo_t* cairo, const char* text, double x, double y, double size, double grey) {
    cairo_select_font_face(cairo, "Roboto", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cairo, size);
    cairo_set_source_rgb(cairo, grey, grey, grey);
    cairo_move_to(cairo, x, y);
    cairo_show_text(cairo, text);
}

// Copies a part of a 2x image to (x, y), scaled by `scale` (0.5 shows it as a 1x host would).
void paintPart(cairo_t* cairo, cairo_surface_t* image, double sourceX, double sourceY, double width,
               double height, double x, double y, double scale = 1.0) {
    // Translating then scaling makes the clip and source offset count in source pixels: the part's
    // top-left lands at (x, y) and it covers width and height times scale.
    cairo_save(cairo);
    cairo_translate(cairo, x, y);
    cairo_scale(cairo, scale, scale);
    cairo_rectangle(cairo, 0, 0, width, height);
    cairo_clip(cairo);
    cairo_set_source_surface(cairo, image, -sourceX, -sourceY);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_GOOD);
    cairo_paint(cairo);
    cairo_restore(cairo);
}

const Rendered* find(const std::vector<Rendered>& all, const char* name) {
    for (const Rendered& rendered : all)
        if (std::strcmp(rendered.icon->name, name) == 0) return &rendered;
    return nullptr;
}

// Widths are in points and belong to the whole icon, so a strip covers all four cells; an unknown
// name is 0 wide.
double itemWidth(const std::vector<Rendered>& all, const BarItem& item) {
    if (item.name == nullptr) return item.spacer;
    const Rendered* rendered = find(all, item.name);
    return rendered != nullptr ? rendered->icon->width : 0;
}

double groupWidth(const std::vector<Rendered>& all, const std::vector<BarItem>& group) {
    double width = 0;
    for (const BarItem& item : group)
        width += itemWidth(all, item);
    return width;
}

// Paints the group from `start` (points) rightwards, or leftwards from the right edge when `leftwards`.
void paintGroup(cairo_t* cairo, const std::vector<Rendered>& all, const std::vector<BarItem>& group,
                double start, bool leftwards) {
    // Leftwards, each item moves left by its width before drawing, so the first listed item ends
    // at the right edge; widths 40 and 40 from 600 place items at 560 and 520.
    double position = start;
    for (const BarItem& item : group) {
        const double width = itemWidth(all, item);
        if (leftwards) position -= width;
        const Rendered* rendered = item.name != nullptr ? find(all, item.name) : nullptr;
        if (rendered != nullptr) {
            // Rounding to whole points keeps icons on whole pixels: 12.4 pt becomes 12 pt, x = 24
            // px.
            const double x = std::floor(position + 0.5) * kPixelsPerPoint;
            const double cellHeight = rendered->frameHeight();
            // A bank strip is assembled cell by cell: each cell comes from the first frame (off
            // row) except the bankOn cell, taken from the second frame (on row).
            if (item.bankOn >= 0) {
                const double cell = rendered->frameWidth() / 4;
                for (int bank = 0; bank < 4; ++bank)
                    paintPart(cairo, rendered->image, bank * cell, bank == item.bankOn ? cellHeight : 0, cell,
                              cellHeight, x + bank * cell, 0);
            } else {
                // Other icons show the frame chosen by item.frame, its rows starting at frame
                // times one frame's height.
                paintPart(cairo, rendered->image, 0, item.frame * cellHeight, rendered->frameWidth(),
                          cellHeight, x, 0);
            }
        }
        if (!leftwards) position += width;
    }
}

// A 2x image of a black bar laid out like the toolbar: left group, centred middle, right group leftwards.
cairo_surface_t* mockBar(const std::vector<Rendered>& all, const std::vector<BarItem>& left,
                         const std::vector<BarItem>& centre, const std::vector<BarItem>& right) {
    const int width = static_cast<int>(kBarWidth * kPixelsPerPoint);
    const int height = static_cast<int>(kCell * kPixelsPerPoint);
    cairo_surface_t* bar = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(bar);
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_paint(cairo);
    const double leftWidth = groupWidth(all, left), rightWidth = groupWidth(all, right);
    // The middle group is centred in the room left by the side groups and rounded to a whole
    // point: sides 40 and 100, middle 300 give 40 + (600 - 440) / 2 = 120.
    const double centreStart =
        std::floor(leftWidth + (kBarWidth - leftWidth - groupWidth(all, centre) - rightWidth) / 2 + 0.5);
    paintGroup(cairo, all, left, 0, false);
    paintGroup(cairo, all, centre, centreStart, false);
    paintGroup(cairo, all, right, kBarWidth, true);
    cairo_destroy(cairo);
    return bar;
}

// Appends one title per bar in the same order, so titles[i] labels bars[i].
std::vector<cairo_surface_t*> mockBars(const std::vector<Rendered>& all, std::vector<const char*>& titles) {
    std::vector<cairo_surface_t*> bars;
    for (int frame = 0; frame < 2; ++frame) {
        const BarItem space24{nullptr, 0, 24}, space12{nullptr, 0, 12};
        // Frame 0 shows the resting look with cell 1 (bank B) on; frame 1 the pressed look with
        // cell 3 on.
        titles.push_back(frame == 0 ? "toolbar at rest, bank B on" : "toolbar, every button pressed or on");
        bars.push_back(
            mockBar(all, {{"BypassButton", frame}},
                    {space24,
                     {"UndoButton", frame},
                     {"RedoButton", frame},
                     space24,
                     {"BankButtons", 0, 0, frame == 0 ? 1 : 3},
                     space24,
                     {"CopyButton", frame},
                     space12,
                     {"PasteButton", frame},
                     space24,
                     {"ResetButton", frame}},
                    {{"MidiLearnButton", frame}, {"AllNotesOffButton", frame}, {"ExtraButton", frame}}));
    }
    const BarItem space12{nullptr, 0, 12};
    titles.push_back("compact toolbar, bank A on");
    // Bypass and MIDI learn use frame 1 here, the rest frame 0, and cell 0 (bank A) is on.
    bars.push_back(mockBar(all, {{"BypassButton", 1}},
                           {{nullptr, 0, 24},
                            {"UndoButton"},
                            {"RedoButton"},
                            space12,
                            {"BankButtonsCompact", 0, 0, 0},
                            {"CopyButtonCompact"},
                            {"PasteButtonCompact"},
                            {"ResetButtonCompact"}},
                           {{"MidiLearnButton", 1}, {"AllNotesOffButton"}, {"ExtraButton"}}));
    titles.push_back("information bar");
    // No middle group; the right list runs from the edge inwards: a 2 pt gap, InfoMenuButton, a 4
    // pt gap, then PluginInfoMenuButton.
    bars.push_back(mockBar(all, {{"VendorLogo"}}, {},
                           {{nullptr, 0, 2}, {"InfoMenuButton"}, {nullptr, 0, 4}, {"PluginInfoMenuButton"}}));
    return bars;
}

} // namespace

// Pixel size is the point size times two, rounded to nearest; scaling the context lets drawIcon
// work in points.
cairo_surface_t* renderIcon(const IconDrawing& icon) {
    const int width = static_cast<int>(std::lround(icon.width * kPixelsPerPoint));
    const int height = static_cast<int>(std::lround(icon.height * kPixelsPerPoint));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(surface);
    cairo_scale(cairo, kPixelsPerPoint, kPixelsPerPoint);
    drawIcon(cairo, icon);
    cairo_destroy(cairo);
    return surface;
}

bool writeContactSheet(const IconDrawing* icons, const std::string& path) {
    std::vector<Rendered> all;
    // The icon list ends at an entry whose name is null.
    for (const IconDrawing* icon = icons; icon->name != nullptr; ++icon)
        all.push_back({icon, renderIcon(*icon)});
    std::vector<const char*> titles;
    std::vector<cairo_surface_t*> bars = mockBars(all, titles);

    const double barPixels = kBarWidth * kPixelsPerPoint, cellPixels = kCell * kPixelsPerPoint;
    double rowsHeight = 0;
    for (const Rendered& rendered : all)
        rowsHeight += std::max(rendered.frameHeight(), 40.0) + kGap;
    // A bar block is a 40 px title line, the 2x bar, 16 px, the half-size bar and a gap; these
    // sums must match the drawing loops' y steps or lower rows fall off the surface.
    const double barBlock = 40 + cellPixels + 16 + cellPixels / 2 + kGap;
    const int width = static_cast<int>(2 * kMargin + barPixels);
    const int height =
        static_cast<int>(2 * kMargin + rowsHeight + 40 + barBlock * static_cast<double>(bars.size()));
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(sheet);
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_paint(cairo);

    double y = kMargin;
    for (const Rendered& rendered : all) {
        const bool overlay = std::strcmp(rendered.icon->name, "RemoveButton") == 0;
        char size[64];
        // The size line gives one frame's height: 24 x 48 pt with 2 frames reads "24 x 24 pt, 2
        // frames".
        std::snprintf(size, sizeof size, "%g x %g pt, %d frame%s", rendered.icon->width,
                      rendered.icon->height / rendered.icon->frames, rendered.icon->frames,
                      rendered.icon->frames == 1 ? "" : "s");
        label(cairo, rendered.icon->name, kMargin, y + 18, 20, 0.75);
        label(cairo, size, kMargin, y + 40, 16, 0.45);
        double x = kMargin + kLabelColumn;
        for (int frame = 0; frame < rendered.icon->frames; ++frame) {
            // Each frame on its background (the overlay's grey for its button) with a faint outline of its
            // cell.
            cairo_rectangle(cairo, x, y, rendered.frameWidth(), rendered.frameHeight());
            if (overlay)
                cairo_set_source_rgb(cairo, kOverlayGrey, kOverlayGrey, kOverlayGrey);
            else
                cairo_set_source_rgb(cairo, 0.07, 0.07, 0.07);
            cairo_fill(cairo);
            paintPart(cairo, rendered.image, 0, frame * rendered.frameHeight(), rendered.frameWidth(),
                      rendered.frameHeight(), x, y);
            x += rendered.frameWidth() + kGap;
        }
        // Rows are at least 40 px high so both label lines fit beside a short icon.
        y += std::max(rendered.frameHeight(), 40.0) + kGap;
    }

    y += 40;
    for (size_t index = 0; index < bars.size(); ++index) {
        label(cairo, titles[index], kMargin, y + 24, 20, 0.75);
        y += 40;
        paintPart(cairo, bars[index], 0, 0, barPixels, cellPixels, kMargin, y);
        y += cellPixels + 16;
        // The same bar at half size, as a host at 100 % shows the 2x artwork.
        paintPart(cairo, bars[index], 0, 0, barPixels, cellPixels, kMargin, y, 0.5);
        y += cellPixels / 2 + kGap;
        cairo_surface_destroy(bars[index]);
    }
    cairo_destroy(cairo);
    const bool written = cairo_surface_write_to_png(sheet, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    for (Rendered& rendered : all)
        cairo_surface_destroy(rendered.image);
    return written;
}

} // namespace TQArtwork
