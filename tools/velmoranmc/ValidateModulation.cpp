/*
 * Two modulation checks render a validation unit while its parameters change, then judge the
 * output. The automation check feeds noise in 32-frame blocks and draws fresh random settings
 * before each block. It then compares the rendered peak with a ceiling measured on the same input.
 * The click check sweeps each writable parameter in 10 ms steps across a 1 kHz sine, using a fresh
 * unit for each parameter. largestClick then scores the output's second differences against the
 * sine's own bound. Each check returns failed with the first breach, or passed with a summary of
 * what was measured.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "tools/velmoranmc/ValidationCheck.h"
#include "tools/velmoranmc/ValidationLevels.h"
#include "tools/velmoranmc/ValidationUnit.h"

namespace velmoranmc {
namespace {

// The sample rate from which both the sine and the 10 ms step length are computed: 480 frames per
// step, and at 1 kHz w is about 0.131 rad.
constexpr double kRate = 48000.0;

// Formats one value with a printf format into a 48-byte buffer; snprintf truncates longer text
// rather than writing past it.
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
    // The noise is 1000 blocks of 32 frames, so there is exactly one block for each parameter
    // draw.
    const Signal input = noiseSignal(2, 32 * rounds, 0.5f, random);
    ModelCeiling ceiling;
    // The ceiling is measured on the same noise and layout, so the peak below is judged against
    // what static settings reach on this input.
    if (!measureModelCeiling(context, input, layout, ceiling, error)) return failed(error.message);
    ValidationUnit unit;
    if (!unit.open(context.componentsFolder, layout, error)) return failed(error.message);
    Signal output;
    // The block-size callback fixes every block at 32 frames. The second callback runs before each
    // block and redraws every parameter, so the settings change 1000 times.
    if (!unit.renderAll(
            input, nullptr, output, [] { return 32u; }, error,
            [&](size_t) { unit.randomiseParameters(random); }))
        return failed(error.message);
    const SampleCensus census = takeCensus(output);
    if (census.nonFinite > 0)
        return failed(std::to_string(census.nonFinite) + " NaN or infinite samples, the first at frame " +
                      std::to_string(census.firstNonFinite));
    // Non-finite samples are reported before the peak test, since a NaN never compares above the
    // ceiling.
    if (census.peak > ceiling.ceiling)
        return failed("peak " + dbfsText(census.peak) + " above the model's ceiling " +
                      dbfsText(ceiling.ceiling) + " (loudest static setting " +
                      dbfsText(ceiling.loudestPeak) + " + 6 dB)");
    return passed(std::to_string(rounds) +
                  " random parameter sets every 32 frames on -6 dBFS noise: finite, peak " +
                  dbfsText(census.peak) + " within the ceiling " + dbfsText(ceiling.ceiling) +
                  " (loudest static setting + 6 dB)");
}

// A sine of amplitude A has second differences of at most A x 2 (1 - cos w); a step in the waveform
// adds its own height. The detector measures each second difference against the louder of the
// sine's peaks in its own and the previous 10 ms step, so it follows the gain the parameter sets;
// the threshold of twice that bound leaves room for the transformers' harmonics.
namespace {

constexpr float kClickRatio = 2.0f;
// Below this level (-60 dBFS) a step is inaudible next to the sine's own change.
constexpr float kQuietestReference = 1e-3f;

struct Click {
    float ratio = 0;
    size_t at = 0;
};

Click largestClick(const Signal& output, size_t from, size_t stepFrames, double w) {
    const auto bound = static_cast<float>(2.0 * (1.0 - std::cos(w)));
    Click click;
    for (const auto& channel : output) {
        // One peak per step, with the count rounded up so that a short last step still has a slot.
        std::vector<float> peaks((channel.size() + stepFrames - 1) / stepFrames, 0.0f);
        for (size_t n = 0; n < channel.size(); ++n)
            peaks[n / stepFrames] = std::max(peaks[n / stepFrames], std::fabs(channel[n]));
        // Starts at frame 2 at least, since the second difference reads the two earlier frames.
        for (size_t n = std::max<size_t>(from, 2); n < channel.size(); ++n) {
            const size_t step = n / stepFrames;
            const float reference =
                std::max({peaks[step], step > 0 ? peaks[step - 1] : 0.0f, kQuietestReference});
            const float d = std::fabs(channel[n] - 2.0f * channel[n - 1] + channel[n - 2]);
            const float ratio = d / (reference * bound);
            if (ratio > click.ratio) click = {ratio, n};
        }
    }
    return click;
}

} // namespace

CheckOutcome checkParameterClicks(const ValidationContext& context) {
    ToolError error;
    UnitLayout layout;
    layout.maxFrames = 480;
    const double hertz = 1000.0;
    const auto stepFrames = static_cast<size_t>(kRate / 100.0); // 10 ms
    const double w = 2.0 * std::numbers::pi * hertz / kRate;

    // This instance only supplies the list of writable parameters and their descriptions. Each
    // sweep below renders on a fresh unit, so one parameter's state does not carry into the next.
    ValidationUnit reader;
    if (!reader.open(context.componentsFolder, layout, error)) return failed(error.message);
    Click worst;
    std::string worstWhere = "none";
    const size_t settle = 20; // steps at the start value before the sweep: the unit settles first
    for (size_t position : reader.writableParameters()) {
        const ParameterDescription& p = reader.parameters()[position];
        // A parameter with at least two steps is walked value by value from minValue. Any other
        // parameter gets 21 evenly spaced values from minValue to maxValue.
        const uint32_t steps = p.steps >= 2 ? p.steps : 21;
        std::vector<float> values;
        for (uint32_t s = 0; s < steps; ++s)
            values.push_back(p.steps >= 2 ? p.minValue + static_cast<float>(s)
                                          : p.minValue + (p.maxValue - p.minValue) * static_cast<float>(s) /
                                                             static_cast<float>(steps - 1));
        // Up and down again.
        for (uint32_t s = steps - 1; s-- > 0;)
            values.push_back(values[s]);
        // With 21 values the sweep has 41: up, then back down without repeating the top. The input
        // then lasts (20 + 41) x 480 = 29280 frames.
        const size_t frames = (settle + values.size()) * stepFrames;
        const Signal input = sineSignal(2, frames, hertz, kRate, 0.5f);
        ValidationUnit unit;
        if (!unit.open(context.componentsFolder, layout, error)) return failed(error.message);
        Signal output;
        // Blocks are one step long, so the callback runs once per step. Steps 0 to 19 hold
        // values[0], and step 20 onward walks the sweep. A refused value is ignored through a
        // local error.
        if (!unit.renderAll(
                input, nullptr, output, [&] { return static_cast<uint32_t>(stepFrames); }, error,
                [&](size_t at) {
                    const size_t step = at / stepFrames;
                    const float value = values[step < settle ? 0 : step - settle];
                    ToolError ignored;
                    unit.host().setParameterValue(p.id, value, ignored);
                }))
            return failed(parameterLabel(p) + ": " + error.message);
        if (takeCensus(output).nonFinite > 0)
            return failed(parameterLabel(p) + " swept: NaN or infinity out");
        // Scoring starts after the settle steps, so the unit's start-up does not count as a click.
        const Click click = largestClick(output, settle * stepFrames, stepFrames, w);
        if (click.ratio > worst.ratio) {
            worst = click;
            worstWhere = parameterLabel(p);
        }
        // The worst ratio is recorded before this test so the pass message can name its parameter.
        // The first parameter over the threshold ends the check.
        if (click.ratio > kClickRatio)
            return failed(parameterLabel(p) + " swept in 10 ms steps: a second difference " +
                          number(click.ratio, "%.2f") + " times the sine's own at frame " +
                          std::to_string(click.at) + ", above the threshold " + number(kClickRatio, "%.1f"));
    }
    return passed(
        "every parameter swept in 10 ms steps on a -6 dBFS 1 kHz sine: second differences at most " +
        number(worst.ratio, "%.2f") + " times the sine's own (" + worstWhere + "); threshold " +
        number(kClickRatio, "%.1f") + " times, the sine's bound being its local peak x 2(1 - cos w)");
}

} // namespace velmoranmc
