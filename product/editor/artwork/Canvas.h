#pragma once

#include <cairo.h>

#include <functional>
#include <string>

// A cairo image surface measured in points and drawn at two pixels per point.
namespace VelmoranMC::PanelArt {

class Canvas {
public:
    Canvas(double widthPoints, double heightPoints);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* context() const { return cairo_; }
    cairo_surface_t* surface() const { return surface_; }
    double width() const { return width_; }
    double height() const { return height_; }
    bool writePng(const std::string& path) const;

private:
    double width_;
    double height_;
    cairo_surface_t* surface_;
    cairo_t* cairo_;
};

// A filmstrip: `frames` frames of frameWidth x frameHeight points stacked from the top; drawFrame
// draws frame k with the origin at the frame's top left, clipped to it.
void drawFilmstrip(Canvas& canvas, double frameHeight, int frames,
                   const std::function<void(cairo_t*, int frame)>& drawFrame);

// Paints `image` (a canvas of points) with its top left at `origin`.
void paintCanvas(cairo_t* cr, const Canvas& image, double x, double y);

} // namespace VelmoranMC::PanelArt
