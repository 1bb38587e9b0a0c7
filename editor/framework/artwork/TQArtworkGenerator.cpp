// Build-time tool: draws the framework's icons and writes them as PNG files at twice their size
// in points, plus a contact sheet for review (not embedded). Usage: vmc_artwork_generator <output-folder>
#include <cstdio>
#include <string>

#include "editor/framework/artwork/TQContactSheet.h"

namespace {

bool writeIcon(const TQArtwork::IconDrawing& icon, const std::string& folder) {
    cairo_surface_t* surface = TQArtwork::renderIcon(icon);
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
    const std::string folder = argv[1];
    for (const TQArtwork::IconDrawing* icon = TQArtwork::iconDrawings(); icon->name != nullptr; ++icon)
        if (!writeIcon(*icon, folder)) return 1;
    const std::string sheet = folder + "/toolbar-contact-sheet.png";
    if (!TQArtwork::writeContactSheet(TQArtwork::iconDrawings(), sheet)) {
        std::fprintf(stderr, "vmc_artwork_generator: cannot write %s\n", sheet.c_str());
        return 1;
    }
    return 0;
}
