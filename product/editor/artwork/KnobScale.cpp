#include "product/editor/artwork/KnobScale.h"

#include <algorithm>
#include <cmath>

#include "product/editor/artwork/EffectTexts.h"

namespace VelmoranMC::PanelArt {

namespace {

// Ticks start just outside the knob's skirt; legends keep a little air beyond the ticks.
constexpr double kTickGap = 2.5;
constexpr double kTickLength = 4.0;
constexpr double kLegendGap = 2.0;

} // namespace

std::vector<int> legendSteps(int steps) {
    std::vector<int> chosen;
    if (steps <= 12) {
        for (int step = 0; step < steps; ++step)
            chosen.push_back(step);
        return chosen;
    }
    for (int step = 0; step < steps - 2; step += 3)
        chosen.push_back(step);
    chosen.push_back(steps - 1);
    return chosen;
}

KnobScale knobScale(const PanelControl& knob, const EffectTexts& texts) {
    KnobScale scale;
    scale.centre = knob.centre;
    scale.rangeDegrees = knob.rangeDegrees;
    scale.steps = texts.steps(knob.parameter);
    const double body = knobBodyRadius(knob.file);
    scale.tickInner = body + kTickGap;
    scale.tickOuter = scale.tickInner + kTickLength;
    scale.legendStyle = {Weight::kMedium, body > 20 ? 7.5 : 7.0, 0.0};

    const UnitSplit split = splitCommonUnit(texts.stepTexts(knob.parameter));
    scale.unit = split.unit;
    const double legendRadius = scale.tickOuter + kLegendGap;
    for (int step : legendSteps(scale.steps)) {
        ScaleLegend legend;
        legend.text = split.values[static_cast<size_t>(step)];
        legend.step = step;
        legend.degrees = knobStepDegrees(scale.rangeDegrees, step, scale.steps);
        const TextExtent extent = measureText(legend.text, scale.legendStyle);
        // The box's nearest edge sits on the legend circle, its centre on the pointer's ray.
        const double a = radians(legend.degrees);
        const double reach =
            extent.width / 2 * std::abs(std::sin(a)) + extent.capHeight / 2 * std::abs(std::cos(a));
        // Nothing printed may hide under the knob's own rectangle, whose corners reach past the circle.
        const ImageSpec& image = imageSpec(knob.file);
        const double clearX = (image.width / 2 + extent.width / 2) / std::max(std::abs(std::sin(a)), 1e-9);
        const double clearY =
            (image.height / 2 + extent.capHeight / 2) / std::max(std::abs(std::cos(a)), 1e-9);
        const double distance = std::max(legendRadius + reach, std::min(clearX, clearY) + 0.5);
        legend.centre = onDial(knob.centre, distance, legend.degrees);
        legend.box = Rect::centred(legend.centre, extent.width, extent.capHeight);
        scale.legends.push_back(legend);
    }
    return scale;
}

} // namespace VelmoranMC::PanelArt
