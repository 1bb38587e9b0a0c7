#include <cmath>
#include <cstdio>
#include <numbers>

#include "tools/velmoranmc/ValidationCheck.h"
#include "tools/velmoranmc/ValidationLevels.h"
#include "tools/velmoranmc/ValidationUnit.h"

namespace velmoranmc {
namespace {

constexpr double kRate = 48000.0;

std::string number(double value, const char* format) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

CheckOutcome checkRandomAutomation(const ValidationContext& context) {
    std::mt19937_64 random = checkRandom(context, "automation");
    ToolError error;
    UnitLayout layout;
    layout.maxFrames = 32;
    const int rounds = 1000;
    const Signal input = noiseSignal(2, 32 * rounds, 0.5f, random);
    ModelCeiling ceiling;
    if (!measureModelCeiling(context, input, layout, ceiling, error)) return failed(error.message);
    ValidationUnit unit;
    if (!unit.open(context.componentsFolder, layout, error)) return failed(error.message);
    Signal output;
    if (!unit.renderAll(input, nullptr, output, [] { return 32u; }, error,
                        [&](size_t) { unit.randomiseParameters(random); }))
        return failed(error.message);
    const SampleCensus census = takeCensus(output);
    if (census.nonFinite > 0)
        return failed(std::to_string(census.nonFinite) + " NaN or infinite samples, the first at frame " +
                      std::to_string(census.firstNonFinite));
    if (census.peak > ceiling.ceiling)
        return failed("peak " + dbfsText(census.peak) + " above the model's ceiling " + dbfsText(ceiling.ceiling) +
                      " (loudest static setting " + dbfsText(ceiling.loudestPeak) + " + 6 dB)");
    return passed(std::to_string(rounds) + " random parameter sets every 32 frames on -6 dBFS noise: finite, peak " +
                  dbfsText(census.peak) + " within the ceiling " + dbfsText(ceiling.ceiling) +
                  " (loudest static setting + 6 dB)");
}

// A sine's second difference is its amplitude times 2 (1 - cos w). The threshold allows twice the
// loudest amplitude the model gives this sine, so harmonics of the transformers' saturation pass
// while a step in the waveform of a tenth of the sine's amplitude does not.
CheckOutcome checkParameterClicks(const ValidationContext& context) {
    ToolError error;
    UnitLayout layout;
    layout.maxFrames = 480;
    const double hertz = 1000.0;
    const auto stepFrames = static_cast<size_t>(kRate / 100.0); // 10 ms
    const double w = 2.0 * std::numbers::pi * hertz / kRate;
    const Signal probe = sineSignal(2, stepFrames * 50, hertz, kRate, 0.5f);
    ModelCeiling ceiling;
    if (!measureModelCeiling(context, probe, layout, ceiling, error)) return failed(error.message);
    const auto threshold = static_cast<float>(2.0 * ceiling.loudestPeak * 2.0 * (1.0 - std::cos(w)));

    ValidationUnit reader;
    if (!reader.open(context.componentsFolder, layout, error)) return failed(error.message);
    float worst = 0;
    std::string worstWhere = "none";
    const size_t settle = 20; // steps at the start value before the sweep: the unit settles first
    for (size_t position : reader.writableParameters()) {
        const ParameterDescription& p = reader.parameters()[position];
        const uint32_t steps = p.steps >= 2 ? p.steps : 21;
        std::vector<float> values;
        for (uint32_t s = 0; s < steps; ++s)
            values.push_back(p.steps >= 2 ? p.minValue + static_cast<float>(s)
                                          : p.minValue + (p.maxValue - p.minValue) * static_cast<float>(s) /
                                                             static_cast<float>(steps - 1));
        // Up and down again.
        for (uint32_t s = steps - 1; s-- > 0;)
            values.push_back(values[s]);
        const size_t frames = (settle + values.size()) * stepFrames;
        const Signal input = sineSignal(2, frames, hertz, kRate, 0.5f);
        ValidationUnit unit;
        if (!unit.open(context.componentsFolder, layout, error)) return failed(error.message);
        Signal output;
        size_t step = 0;
        if (!unit.renderAll(input, nullptr, output, [&] { return static_cast<uint32_t>(stepFrames); }, error,
                            [&](size_t at) {
                                step = at / stepFrames;
                                const float value = values[step < settle ? 0 : step - settle];
                                ToolError ignored;
                                unit.host().setParameterValue(p.id, value, ignored);
                            }))
            return failed(parameterLabel(p) + ": " + error.message);
        const SecondDifference found = largestSecondDifference(output, settle * stepFrames);
        const SampleCensus census = takeCensus(output);
        if (census.nonFinite > 0) return failed(parameterLabel(p) + " swept: NaN or infinity out");
        if (found.largest > worst) {
            worst = found.largest;
            worstWhere = parameterLabel(p);
        }
        if (found.largest > threshold)
            return failed(parameterLabel(p) + " swept in 10 ms steps: second difference " +
                          number(found.largest, "%.4f") + " at frame " + std::to_string(found.at) +
                          " above the threshold " + number(threshold, "%.4f"));
    }
    return passed("every parameter swept in 10 ms steps on a -6 dBFS 1 kHz sine: largest second difference " +
                  number(worst, "%.4f") + " (" + worstWhere + "), threshold " + number(threshold, "%.4f") +
                  " = 2 x loudest sine peak " + dbfsText(ceiling.loudestPeak) + " x 2(1 - cos w)");
}

} // namespace velmoranmc
