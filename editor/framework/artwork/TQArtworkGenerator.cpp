// Build-time tool: draws the framework's icons and writes them as PNG files at twice their size
// in points. Usage: vmc_artwork_generator <output-folder>
#include <cmath>
#include <cstdio>
#include <string>

#include "editor/framework/artwork/TQIconArtwork.h"

namespace {

constexpr double kPixelsPerPoint = 2.0;

bool writeIcon(const TQArtwork::IconDrawing& icon, const std::string& folder) {
    const int width = static_cast<int>(std::lround(icon.width * kPixelsPerPoint));
    const int height = static_cast<int>(std::lround(icon.height * kPixelsPerPoint));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(surface);
    cairo_scale(cairo, kPixelsPerPoint, kPixelsPerPoint);
    icon.draw(cairo);
    cairo_destroy(cairo);
    const std::string path = folder + "/" + icon.name + ".png";
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!written) std::fprintf(stderr, "vmc_artwork_generator: cannot write %s\n", path.c_str());
    return written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vmc_artwork_generator <output-folder>\n");
        return 2;
    }
    for (const TQArtwork::IconDrawing* icon = TQArtwork::iconDrawings(); icon->name != nullptr; ++icon)
        if (!writeIcon(*icon, argv[1])) return 1;
    return 0;
}
