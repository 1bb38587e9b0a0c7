/*
 * Paints every image in the panel table by handing each file name to its painter, and assembles a
 * preview by drawing each control's default frame over the background. paintAllImages fills the
 * ImageSet that paintPreview then reads by file name, so the preview expects the set to hold
 * "Background.png" and every control's file. scaledCopy resamples any canvas, such as the finished
 * preview, to a fraction of its size.
 */
#include "product/editor/artwork/PanelArtwork.h"

#include <cmath>

#include "product/editor/artwork/ArtGeometry.h"
#include "product/editor/artwork/EffectTexts.h"
#include "product/editor/artwork/Painters.h"
#include "product/editor/artwork/PanelLayout.h"
#include "product/editor/artwork/VUScale.h"
#include "product/effect/VelmoranMCParameters.h"

namespace VelmoranMC::PanelArt {

namespace {

// The order of the tests matters: "KnobSmall3" files and "KnobTiny2.png" are matched before the
// general "Knob" prefix, so selectors never reach paintKnob. Any name left unmatched, such as
// "Mix.png", falls through to the toolbar painter.
std::unique_ptr<Canvas> paintImage(std::string_view file, const EffectTexts& texts) {
    if (file == "Background.png") return paintBackground(texts);
    if (file == "About.png") return paintAbout(texts);
    if (file == "MeterVU.png") return paintVUMeter();
    if (file == "MeterEye.png") return paintMagicEye();
    if (file.starts_with("Lights")) return paintLamps(file);
    if (file.starts_with("Switch")) return paintLever(file);
    if (file.starts_with("KnobSmall3") || file == "KnobTiny2.png") return paintSelector(file);
    if (file.starts_with("Knob")) return paintKnob(file);
    return paintToolbarIcon(file);
}

// Bypass switches and the in/out lamps show their first frame while the stage is in (value 1).
bool invertedControl(const PanelControl& control) {
    return control.file == "Switch.png" || control.file == "LightsInOut.png";
}

// Meters rest at a fixed level, -2 VU for channel 0 and -4 for the other, mapped through the
// needle's settled sweep fraction. The eye shows frame frames / 3, which is 5 of 16. Every other
// control spreads its normalised default across the frames and rounds: a default of 0.5 on a
// 24-frame knob gives lround(11.5) = 12.
int defaultFrame(const PanelControl& control, int frames, const EffectTexts& texts) {
    if (control.kind == ControlKind::kMeter) {
        const double vu = control.channel == 0 ? -2.0 : -4.0;
        return static_cast<int>(std::lround(sweepFraction(settledNeedlePositionForVU(vu)) * (frames - 1)));
    }
    if (control.kind == ControlKind::kEye) return frames / 3;
    double value = texts.defaultValue(control.parameter);
    // Inverted controls count their frames the other way, so a bypass default of 1 (stage in)
    // shows frame 0.
    if (invertedControl(control)) value = 1 - value;
    return static_cast<int>(std::lround(value * (frames - 1)));
}

} // namespace

ImageSet paintAllImages(const EffectTexts& texts) {
    ImageSet images;
    for (const ImageSpec& shape : panelImages())
        images.emplace(std::string(shape.file), paintImage(shape.file, texts));
    return images;
}

std::unique_ptr<Canvas> paintPreview(const ImageSet& images, const EffectTexts& texts) {
    const Canvas& background = *images.find("Background.png")->second;
    auto preview = std::make_unique<Canvas>(background.width(), background.height());
    cairo_t* cr = preview->context();
    paintCanvas(cr, background, 0, 0);
    for (const PanelControl& control : panelControls()) {
        const ImageSpec& shape = imageSpec(control.file);
        const Canvas& strip = *images.find(control.file)->second;
        const int frame = defaultFrame(control, shape.frames, texts);
        const Rect rect = controlRect(control);
        // The clip lets only one frame of the strip show. Shifting the strip up by frame × frame
        // height puts that frame inside the control's rectangle.
        cairo_save(cr);
        cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
        cairo_clip(cr);
        paintCanvas(cr, strip, rect.left, rect.top - frame * shape.height);
        cairo_restore(cr);
    }
    return preview;
}

// The source surface is placed at one user unit per source pixel, so the context is scaled by
// scale / kPixelsPerPoint rather than by scale alone.
std::unique_ptr<Canvas> scaledCopy(const Canvas& source, double scale) {
    auto copy = std::make_unique<Canvas>(source.width() * scale, source.height() * scale);
    cairo_t* cr = copy->context();
    cairo_scale(cr, scale / kPixelsPerPoint, scale / kPixelsPerPoint);
    cairo_set_source_surface(cr, source.surface(), 0, 0);
    // GOOD filtering averages neighbouring source pixels when reducing, so thin lines are not
    // simply dropped as nearest-pixel sampling would drop them.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    return copy;
}

} // namespace VelmoranMC::PanelArt
