/*
 * Draws the tool's plots with cairo onto an ARGB image and saves them as PNG. Panel maps values to
 * pixels, niceTicks picks round tick values and tickText labels them. Canvas owns the surface and
 * context: page paints the background and titles, panel draws a framed area with grid, ticks and
 * axis titles, drawing between clipTo and unclip stays inside a panel, and legend adds a row of
 * keys. writePNG encodes the whole image in memory before writing.
 */
#include "tools/velmoranmc/PlotCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <numbers>

#include "tools/velmoranmc/FileWriting.h"

namespace velmoranmc::plot {
namespace {

constexpr const char* kFontFamily = "Roboto";
constexpr const char* kMinus = "\u2212"; // a minus sign as wide as the plus

// Appends each chunk cairo encodes to the vector passed as closure; an allocation failure becomes
// CAIRO_STATUS_NO_MEMORY, ending the encode instead of throwing through cairo's C code.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
    try {
        bytes->insert(bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
}

// Lines one pixel wide fall on pixel centres.
double crisp(double v) {
    // 100.3 and 100.9 both give 100.5, so a one-pixel line fills one pixel column instead of
    // blurring over two.
    return std::floor(v) + 0.5;
}

} // namespace

double Panel::x(double value) const {
    // xMax must differ from xMin. Example: left 80, width 400, range 0 to 10: value 2.5 lands at
    // 180.
    return left + (value - xMin) / (xMax - xMin) * width;
}

double Panel::y(double value) const {
    // Inverted because pixel rows grow downward: top 100, height 300, range -60 to 0 puts -15 at
    // 175.
    return top + (yMax - value) / (yMax - yMin) * height;
}

std::vector<double> niceTicks(double min, double max, int count, const std::vector<double>& steps) {
    std::vector<double> ticks;
    // Empty for an empty or reversed range, a count below 1 or non-finite ends.
    if (!(max > min) || count < 1 || !std::isfinite(min) || !std::isfinite(max)) return ticks;
    const double raw = (max - min) / count;
    double step = 0;
    // The given steps are taken in order and the first not below the raw step wins, so they must
    // ascend.
    for (const double candidate : steps)
        if (candidate >= raw) {
            step = candidate;
            break;
        }
    if (step == 0) {
        // Example: -60 to 6 with count 6 gives raw 11, decade 10, step 20, and ticks -60, -40,
        // -20, 0.
        const double decade = std::pow(10.0, std::floor(std::log10(raw)));
        for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0})
            if (factor * decade >= raw) {
                step = factor * decade;
                break;
            }
    }
    // The epsilon keeps ends equal to min or max despite rounding; the zero test turns -0 into 0
    // so no label reads "-0".
    const double epsilon = step * 1e-6;
    for (double k = std::ceil((min - epsilon) / step); k * step <= max + epsilon; k += 1)
        ticks.push_back(k * step == 0 ? 0.0 : k * step);
    return ticks;
}

std::string tickText(double value, TickFormat format, double step) {
    char text[32];
    switch (format) {
    case TickFormat::Decibels: {
        // The absolute value is printed and the sign prefixed, a true minus or "+"; zero alone has
        // none.
        const bool whole = step >= 1 || std::fabs(value - std::round(value)) < 1e-9;
        std::snprintf(text, sizeof text, whole ? "%.0f" : "%.1f", std::fabs(value));
        if (std::fabs(value) < 1e-9) return "0";
        return std::string(value < 0 ? kMinus : "+") + text;
    }
    case TickFormat::Seconds: {
        // As many decimals as the step needs, so that no two ticks read the same (the ticks of a
        // file a few samples long are microseconds apart).
        int decimals = 0;
        // Fewest decimals that make the step a whole number: step 0.25 gives 2, so 0.5 prints
        // "0.50"; at most 9.
        for (double scaled = step; decimals < 9; ++decimals, scaled *= 10)
            if (std::round(scaled) >= 1 && std::fabs(scaled - std::round(scaled)) <= 1e-6 * scaled) break;
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        return text;
    }
    case TickFormat::MinutesSeconds: {
        // Rounded to whole seconds: 65 gives "1:05".
        const long total = std::lround(value);
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
        return text;
    }
    }
    return {};
}

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    // On failure cairo returns objects in an error state rather than null, which ok() reports.
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

bool Canvas::ok() const {
    return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS &&
           cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
}

void Canvas::setColour(const Colour& colour) {
    cairo_set_source_rgba(cr_, colour.r, colour.g, colour.b, colour.a);
}

void Canvas::setFont(double size, bool bold) {
    cairo_select_font_face(cr_, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
}

double Canvas::textWidth(const std::string& text) {
    cairo_text_extents_t extents{};
    cairo_text_extents(cr_, text.c_str(), &extents);
    // The advance, not the inked box, measured in the current font, so setFont must come first.
    return extents.x_advance;
}

void Canvas::text(const std::string& text, double x, double y, double align) {
    cairo_move_to(cr_, x - textWidth(text) * align, y);
    cairo_show_text(cr_, text.c_str());
}

void Canvas::page(const std::string& title, const std::string& subtitle) {
    setColour(colours::kPage);
    // Covers the whole surface, so page comes before any other drawing.
    cairo_paint(cr_);
    setColour(colours::kText);
    setFont(24, true);
    text(title, 40, 46);
    setColour(colours::kMutedText);
    setFont(16);
    text(subtitle, 40, 72);
}

void Canvas::panel(const Panel& p, const std::vector<double>& xTicks, TickFormat xFormat,
                   const std::string& xTitle, const std::vector<double>& yTicks, const std::string& yTitle,
                   double strongY) {
    setColour(colours::kPanel);
    cairo_rectangle(cr_, p.left, p.top, p.width, p.height);
    cairo_fill(cr_);

    cairo_set_line_width(cr_, 1.0);
    setColour(colours::kGrid);
    for (const double t : xTicks) {
        cairo_move_to(cr_, crisp(p.x(t)), p.top);
        cairo_line_to(cr_, crisp(p.x(t)), p.bottom());
    }
    for (const double t : yTicks) {
        cairo_move_to(cr_, p.left, crisp(p.y(t)));
        cairo_line_to(cr_, p.right(), crisp(p.y(t)));
    }
    cairo_stroke(cr_);
    // Drawn only strictly inside the y range, where the frame would not cover it.
    if (strongY > p.yMin && strongY < p.yMax) {
        setColour(colours::kGridStrong);
        cairo_move_to(cr_, p.left, crisp(p.y(strongY)));
        cairo_line_to(cr_, p.right(), crisp(p.y(strongY)));
        cairo_stroke(cr_);
    }
    setColour(colours::kFrame);
    cairo_rectangle(cr_, crisp(p.left), crisp(p.top), std::round(p.width), std::round(p.height));
    cairo_stroke(cr_);

    setFont(14);
    setColour(colours::kMutedText);
    // Step from the first two ticks lets tickText choose its decimals; y labels always use the
    // decibel format.
    const double xStep = xTicks.size() >= 2 ? xTicks[1] - xTicks[0] : 1.0;
    for (const double t : xTicks) {
        cairo_move_to(cr_, crisp(p.x(t)), p.bottom());
        cairo_line_to(cr_, crisp(p.x(t)), p.bottom() + 5);
        cairo_stroke(cr_);
        text(tickText(t, xFormat, xStep), p.x(t), p.bottom() + 22, 0.5);
    }
    const double yStep = yTicks.size() >= 2 ? yTicks[1] - yTicks[0] : 1.0;
    for (const double t : yTicks) {
        cairo_move_to(cr_, p.left - 5, crisp(p.y(t)));
        cairo_line_to(cr_, p.left, crisp(p.y(t)));
        cairo_stroke(cr_);
        text(tickText(t, TickFormat::Decibels, yStep), p.left - 9, p.y(t) + 5, 1.0);
    }

    setColour(colours::kText);
    setFont(15);
    if (!xTitle.empty()) text(xTitle, p.left + p.width / 2, p.bottom() + 46, 0.5);
    if (!yTitle.empty()) {
        // save and restore undo the move and quarter turn used for the y title.
        cairo_save(cr_);
        cairo_translate(cr_, p.left - 52, p.top + p.height / 2);
        cairo_rotate(cr_, -std::numbers::pi / 2);
        text(yTitle, 0, 0, 0.5);
        cairo_restore(cr_);
    }
}

void Canvas::clipTo(const Panel& p) {
    // The state saved here is restored by unclip, which ends the clip and undoes anything set
    // since; each clipTo needs one unclip.
    cairo_save(cr_);
    cairo_rectangle(cr_, p.left, p.top, p.width, p.height);
    cairo_clip(cr_);
}

void Canvas::unclip() {
    cairo_restore(cr_);
}

void Canvas::legend(const std::vector<LegendEntry>& entries, double right, double y) {
    constexpr double kMark = 26, kGap = 8, kSpacing = 26;
    setFont(15);
    double total = 0;
    for (const LegendEntry& entry : entries)
        total += kMark + kGap + textWidth(entry.label) + kSpacing;
    // total includes a spacing after the last entry; dropping it makes the row end exactly at
    // right.
    double x = right - (total - kSpacing);
    for (const LegendEntry& entry : entries) {
        setColour(entry.colour);
        if (entry.mark == LegendMark::Area) {
            cairo_rectangle(cr_, x, y - 11, kMark, 12);
            cairo_fill(cr_);
        } else {
            const double dash[] = {6, 4};
            // Two dash entries for dashed, zero for solid; cleared after the stroke so later
            // strokes are solid.
            cairo_set_dash(cr_, dash, entry.mark == LegendMark::DashedLine ? 2 : 0, 0);
            cairo_set_line_width(cr_, 2.5);
            cairo_move_to(cr_, x, y - 5);
            cairo_line_to(cr_, x + kMark, y - 5);
            cairo_stroke(cr_);
            cairo_set_dash(cr_, nullptr, 0, 0);
        }
        x += kMark + kGap;
        setColour(colours::kText);
        text(entry.label, x, y);
        x += textWidth(entry.label) + kSpacing;
    }
}

bool Canvas::writePNG(const std::string& path, const char* role, ToolError& error) {
    if (!ok())
        return error.set(kExitOutput, std::string("cannot draw ") + role + " '" + path +
                                          "': " + cairo_status_to_string(cairo_status(cr_)));
    cairo_surface_flush(surface_);
    std::vector<uint8_t> bytes;
    // A failed encode returns before the file is touched; on success the bytes reach
    // writeFileAtomically in one call.
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface_, appendBytes, &bytes);
    if (status != CAIRO_STATUS_SUCCESS)
        return error.set(kExitOutput, std::string("cannot encode ") + role + " '" + path +
                                          "': " + cairo_status_to_string(status));
    return writeFileAtomically(path, bytes.data(), bytes.size(), role, error);
}

} // namespace velmoranmc::plot
