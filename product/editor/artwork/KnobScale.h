#pragma once

#include <string>
#include <vector>

#include "product/editor/artwork/ArtGeometry.h"
#include "product/editor/artwork/PanelLayout.h"
#include "product/editor/artwork/Typeface.h"

// A knob's printed scale: a tick for every step and the effect's value texts at the angles the knob
// takes for those steps.
namespace VelmoranMC::PanelArt {

class EffectTexts;

// The knob turns clockwise with the gap of its travel centred at the bottom; angles are clockwise from
// twelve o'clock, value 0 at -range/2 and value 1 at +range/2.
inline double knobPointerDegrees(double rangeDegrees, double value) {
    return -rangeDegrees / 2 + value * rangeDegrees;
}
inline double knobStepDegrees(double rangeDegrees, int step, int steps) {
    return knobPointerDegrees(rangeDegrees, steps > 1 ? static_cast<double>(step) / (steps - 1) : 0.0);
}

struct ScaleLegend {
    std::string text;
    int step = 0;
    double degrees = 0.0;
    Point centre;
    Rect box;
};

struct KnobScale {
    Point centre;
    double rangeDegrees = 0.0;
    int steps = 0;
    double tickInner = 0.0;
    double tickOuter = 0.0;
    std::vector<ScaleLegend> legends;
    TextStyle legendStyle;
    std::string unit; // printed once when every legend shared it
};

// Which steps carry a legend: all of a short scale, every third of a long one and its last.
std::vector<int> legendSteps(int steps);

KnobScale knobScale(const PanelControl& knob, const EffectTexts& texts);

} // namespace VelmoranMC::PanelArt
