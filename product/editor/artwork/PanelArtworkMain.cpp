// Build-time tool: paints the panel's images at two pixels per point into the component's resources
// folder, each also reduced to one pixel per point (NAME@1x.png, for panels shown at 100 % or less),
// and a preview of the assembled panel into a second folder.
// Usage: vmc_panel_artwork_generator <resources-folder> <preview-folder>
#include <cairo.h>

#include <cstdio>
#include <string>

#include "framework/base/TQBlockMeans.h"
#include "product/editor/artwork/EffectTexts.h"
#include "product/editor/artwork/PanelArtwork.h"

using namespace VelmoranMC::PanelArt;

namespace {

bool write(const Canvas& canvas, const std::string& path) {
    if (canvas.writePng(path)) return true;
    std::fprintf(stderr, "vmc_panel_artwork_generator: cannot write %s\n", path.c_str());
    return false;
}

// The image at one pixel per point, each pixel the mean of its 2 x 2 block, as an editor reduces it.
bool writeOnePixelPerPoint(const Canvas& canvas, const std::string& path) {
    cairo_surface_t* full = canvas.surface();
    cairo_surface_flush(full);
    const int width = cairo_image_surface_get_width(full);
    const int height = cairo_image_surface_get_height(full);
    cairo_surface_t* half = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width / 2, height / 2);
    bool written = false;
    if (width % 2 == 0 && height % 2 == 0 && cairo_surface_status(half) == CAIRO_STATUS_SUCCESS) {
        reduceByBlockMeans(cairo_image_surface_get_data(full),
                           static_cast<size_t>(cairo_image_surface_get_stride(full)), width, height, 2,
                           cairo_image_surface_get_data(half),
                           static_cast<size_t>(cairo_image_surface_get_stride(half)));
        cairo_surface_mark_dirty(half);
        written = cairo_surface_write_to_png(half, path.c_str()) == CAIRO_STATUS_SUCCESS;
    }
    cairo_surface_destroy(half);
    if (!written) std::fprintf(stderr, "vmc_panel_artwork_generator: cannot write %s\n", path.c_str());
    return written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vmc_panel_artwork_generator <resources-folder> <preview-folder>\n");
        return 2;
    }
    const std::string resources = argv[1];
    const std::string previews = argv[2];
    const EffectTexts texts;
    const ImageSet images = paintAllImages(texts);
    for (const auto& [name, canvas] : images) {
        if (!write(*canvas, resources + "/" + name)) return 1;
        const std::string stem = name.substr(0, name.rfind(".png"));
        if (!writeOnePixelPerPoint(*canvas, resources + "/" + stem + "@1x.png")) return 1;
    }
    const auto preview = paintPreview(images, texts);
    if (!write(*preview, previews + "/panel-preview.png")) return 1;
    if (!write(*scaledCopy(*preview, 0.5), previews + "/panel-preview-50.png")) return 1;
    return 0;
}
