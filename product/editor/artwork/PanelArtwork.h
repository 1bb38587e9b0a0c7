#pragma once

#include <map>
#include <memory>
#include <string>

#include "product/editor/artwork/Canvas.h"

// The whole set of images, painted and written out, and the preview of the assembled panel.
namespace VelmoranMC::PanelArt {

class EffectTexts;

using ImageSet = std::map<std::string, std::unique_ptr<Canvas>, std::less<>>;

ImageSet paintAllImages(const EffectTexts& texts);

// The background with every control at its default (meters at a moderate level) drawn on it.
std::unique_ptr<Canvas> paintPreview(const ImageSet& images, const EffectTexts& texts);

// A copy at `scale` of the size (0.5: how the panel looks at one pixel per point).
std::unique_ptr<Canvas> scaledCopy(const Canvas& source, double scale);

} // namespace VelmoranMC::PanelArt
