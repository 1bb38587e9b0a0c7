// Build-time tool: paints the panel's images at two pixels per point into the component's resources
// folder and a preview of the assembled panel into a second folder.
// Usage: vmc_panel_artwork_generator <resources-folder> <preview-folder>
#include <cstdio>
#include <string>

#include "product/editor/artwork/EffectTexts.h"
#include "product/editor/artwork/PanelArtwork.h"

using namespace VelmoranMC::PanelArt;

namespace {

bool write(const Canvas& canvas, const std::string& path) {
    if (canvas.writePng(path)) return true;
    std::fprintf(stderr, "vmc_panel_artwork_generator: cannot write %s\n", path.c_str());
    return false;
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
    for (const auto& [name, canvas] : images)
        if (!write(*canvas, resources + "/" + name)) return 1;
    const auto preview = paintPreview(images, texts);
    if (!write(*preview, previews + "/panel-preview.png")) return 1;
    if (!write(*scaledCopy(*preview, 0.5), previews + "/panel-preview-50.png")) return 1;
    return 0;
}
