#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "tools/velmoranmc/ToolError.h"

// Drawing shared by the tool's plots: a light page, panels with value axes, ticks, grid and legend,
// and the PNG written in one piece.
namespace velmoranmc::plot {

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

// The palette: muted for the input, strong for what the unit does.
namespace colours {
constexpr Colour kPage{0.973, 0.969, 0.957};
constexpr Colour kPanel{1.0, 1.0, 1.0};
constexpr Colour kFrame{0.62, 0.62, 0.60};
constexpr Colour kGrid{0.89, 0.89, 0.87};
constexpr Colour kGridStrong{0.72, 0.72, 0.70};
constexpr Colour kText{0.17, 0.17, 0.17};
constexpr Colour kMutedText{0.42, 0.42, 0.40};
constexpr Colour kInput{0.55, 0.60, 0.67};
constexpr Colour kOutput{0.05, 0.42, 0.45};
constexpr Colour kOptical{0.85, 0.47, 0.13};
constexpr Colour kDiscrete{0.52, 0.20, 0.50};
} // namespace colours

enum class TickFormat { Decibels, Seconds, MinutesSeconds };

// A value rectangle on the page: x from xMin to xMax left to right, y from yMin at the bottom to
// yMax at the top.
struct Panel {
    double left = 0, top = 0, width = 0, height = 0;
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;

    double x(double value) const;
    double y(double value) const;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

enum class LegendMark { Line, DashedLine, Area };

struct LegendEntry {
    std::string label;
    Colour colour;
    LegendMark mark = LegendMark::Line;
};

// Round tick values between min and max, about `count` of them (steps of 1, 2, 2.5 or 5 x 10^n;
// with `steps` given, the first of those that keeps to about `count`).
std::vector<double> niceTicks(double min, double max, int count, const std::vector<double>& steps = {});
// "-12", "+6", "0"; "1.5 s"; "1:05".
std::string tickText(double value, TickFormat format, double step);

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // False when cairo could not make the image (out of memory).
    bool ok() const;
    cairo_t* context() { return cr_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void setColour(const Colour& colour);
    // Font size in pixels.
    void setFont(double size, bool bold = false);
    double textWidth(const std::string& text);
    // align: 0 left, 0.5 centre, 1 right of x; y is the baseline.
    void text(const std::string& text, double x, double y, double align = 0.0);

    void page(const std::string& title, const std::string& subtitle);
    // Panel background, grid lines at the ticks (strong at `strongY` when inside), frame, tick labels
    // and axis titles.
    void panel(const Panel& p, const std::vector<double>& xTicks, TickFormat xFormat,
               const std::string& xTitle, const std::vector<double>& yTicks, const std::string& yTitle,
               double strongY);
    void clipTo(const Panel& p);
    void unclip();
    // Entries in a row ending at `right`, baseline at y.
    void legend(const std::vector<LegendEntry>& entries, double right, double y);

    // The PNG, written atomically; false with kExitOutput otherwise.
    bool writePNG(const std::string& path, const char* role, ToolError& error);

private:
    int width_, height_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

} // namespace velmoranmc::plot
