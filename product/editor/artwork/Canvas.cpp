/*
 * Canvas owns an ARGB32 surface of points times two, rounded (300.25 points gives 601 pixels), and
 * a context scaled so callers draw in points. Its destructor frees the context before the surface.
 * drawFilmstrip stacks canvas-wide frames; paintCanvas composites one canvas into another context
 * pixel for pixel.
 */
#include "product/editor/artwork/Canvas.h"

#include <cmath>

#include "product/editor/artwork/ArtGeometry.h"

namespace VelmoranMC::PanelArt {

Canvas::Canvas(double widthPoints, double heightPoints)
    : width_(widthPoints), height_(heightPoints),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                          static_cast<int>(std::lround(widthPoints * kPixelsPerPoint)),
                                          static_cast<int>(std::lround(heightPoints * kPixelsPerPoint)))),
      cairo_(cairo_create(surface_)) {
    cairo_scale(cairo_, kPixelsPerPoint, kPixelsPerPoint);
}

Canvas::~Canvas() {
    cairo_destroy(cairo_);
    cairo_surface_destroy(surface_);
}

bool Canvas::writePng(const std::string& path) const {
    cairo_surface_flush(surface_);
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void drawFilmstrip(Canvas& canvas, double frameHeight, int frames,
                   const std::function<void(cairo_t*, int frame)>& drawFrame) {
    cairo_t* cr = canvas.context();
    for (int frame = 0; frame < frames; ++frame) {
        cairo_save(cr);
        cairo_translate(cr, 0, frame * frameHeight);
        // Each frame's clip spans the full canvas width.
        cairo_rectangle(cr, 0, 0, canvas.width(), frameHeight);
        cairo_clip(cr);
        drawFrame(cr, frame);
        cairo_restore(cr);
    }
}

void paintCanvas(cairo_t* cr, const Canvas& image, double x, double y) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Undoes the target's point scale so each image pixel lands on one pixel of a target at two
    // pixels per point.
    cairo_scale(cr, 1 / kPixelsPerPoint, 1 / kPixelsPerPoint);
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

} // namespace VelmoranMC::PanelArt
