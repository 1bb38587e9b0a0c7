#pragma once

#include <string>
#include <vector>

#include "product/editor/artwork/KnobScale.h"
#include "product/editor/artwork/Typeface.h"

// Everything printed on the faceplate: the knob scales and every text, placed around the controls.
namespace VelmoranMC::PanelArt {

class EffectTexts;

enum class LegendRole { kScale, kTitle, kStage, kPosition, kBrand, kMaker, kProduct };

struct PanelLegend {
    std::string text;
    TextStyle style;
    Point centre;
    Rect box;
    LegendRole role;
};

struct PanelPrint {
    std::vector<KnobScale> scales;
    std::vector<PanelLegend> legends; // scale legends included
};

PanelPrint panelPrint(const EffectTexts& texts);

} // namespace VelmoranMC::PanelArt
