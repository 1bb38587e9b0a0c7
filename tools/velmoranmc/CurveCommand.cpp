/*
 * Measures and draws a unit's static curve. For each input level from -60 to +6 dBFS in 1 dB
 * steps, Sweep feeds a 1 kHz sine to both channels in 200 ms windows until the readings settle. It
 * records each channel's output level and the reduction of the optical and discrete stages. Sweep
 * keeps the render position and tone phase across levels, so the sine runs on without a restart
 * between steps. runCurve measures first, then draws a transfer panel and a reduction panel into a
 * PNG, and prints CSV to stdout when asked.
 */
#include "tools/velmoranmc/CurveCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "tools/velmoranmc/CommandLine.h"
#include "tools/velmoranmc/FileIdentity.h"
#include "tools/velmoranmc/PlotCanvas.h"
#include "tools/velmoranmc/RenderTrace.h"
#include "tools/velmoranmc/UnitHost.h"

namespace velmoranmc {
namespace {

using namespace plot;

constexpr double kToneFrequency = 1000.0;
// Integer steps, with both ends included, give 67 levels.
constexpr int kLowestLevel = -60;
constexpr int kHighestLevel = 6;
constexpr uint32_t kBlock = 512;
// Each level plays at least kMinimumSeconds, then until the measurement moved less than
// kSettledDecibels (output and every stage) over the last kSettledSeconds, at most
// kMaximumSeconds. The slowest attack (127 ms, its second capacitor 1.8 s in Dual recovery) then
// reads within about 0.05 dB of what 12 s at each level give.
constexpr double kWindowSeconds = 0.2;
constexpr double kMinimumSeconds = 1.0;
constexpr double kSettledSeconds = 1.0;
constexpr double kMaximumSeconds = 6.0;
constexpr double kSettledDecibels = 0.02;
// Stands in for the level of any linear value at or below 1e-10, so log10 never sees zero.
constexpr double kSilenceDecibels = -200.0;

constexpr int kWidth = 1600;
constexpr int kHeight = 900;

double decibels(double linear) {
    return linear > 1e-10 ? 20.0 * std::log10(linear) : kSilenceDecibels;
}

// What one window measured.
struct Window {
    double output[2]{};
    double optical[2]{};
    double discrete[2]{};

    // True only when all six readings, three per channel, are each within 0.02 dB of the other
    // window's.
    bool agrees(const Window& other) const {
        for (int k = 0; k < 2; ++k)
            if (std::fabs(output[k] - other.output[k]) > kSettledDecibels ||
                std::fabs(optical[k] - other.optical[k]) > kSettledDecibels ||
                std::fabs(discrete[k] - other.discrete[k]) > kSettledDecibels)
                return false;
        return true;
    }
};

// The tone and the unit, one level after another.
class Sweep {
public:
    // The buffers hold kBlock frames and are reused; renderWindow never fills more than kBlock at
    // a time.
    Sweep(UnitHost& host, double sampleRate) : host_(host), sampleRate_(sampleRate) {
        for (int c = 0; c < 2; ++c) {
            input_[c].assign(kBlock, 0.0f);
            output_[c].assign(kBlock, 0.0f);
        }
    }

    // Renders windows until the latest one agrees with the window lookBack places earlier, or
    // until the maximum is reached. Only the last window's readings are kept.
    bool measure(double level, CurvePoint& point, ToolError& error) {
        const double amplitude = std::pow(10.0, level / 20.0);
        const auto windowFrames =
            static_cast<uint64_t>(std::max(1.0, std::round(kWindowSeconds * sampleRate_)));
        const auto maximumWindows = static_cast<int>(std::ceil(kMaximumSeconds / kWindowSeconds));
        const auto minimumWindows = static_cast<int>(std::ceil(kMinimumSeconds / kWindowSeconds));
        const auto lookBack = static_cast<size_t>(std::ceil(kSettledSeconds / kWindowSeconds));
        std::vector<Window> windows;
        bool settled = false;
        while (static_cast<int>(windows.size()) < maximumWindows && !settled) {
            Window window;
            if (!renderWindow(amplitude, windowFrames, window, error)) return false;
            windows.push_back(window);
            // With 5 minimum windows and a lookBack of 5, the earliest stop is the sixth window,
            // compared with the first. That is 1.2 s, not 1.0 s. After 30 windows without
            // agreement the loop ends with settled false.
            settled = static_cast<int>(windows.size()) >= minimumWindows && windows.size() > lookBack &&
                      window.agrees(windows[windows.size() - 1 - lookBack]);
        }
        const Window& current = windows.back();
        point.inputLevel = level;
        for (int k = 0; k < 2; ++k) {
            point.outputLevel[k] = current.output[k];
            point.opticalGR[k] = current.optical[k];
            point.discreteGR[k] = current.discrete[k];
        }
        // Six windows of 9600 frames at 48 kHz give 1.2 s.
        point.seconds = static_cast<double>(windows.size() * windowFrames) / sampleRate_;
        point.settled = settled;
        return true;
    }

private:
    // Output levels from the window's RMS (a sine's peak is RMS x sqrt 2); reductions averaged
    // over its render calls.
    bool renderWindow(double amplitude, uint64_t frames, Window& out, ToolError& error) {
        double squares[2] = {}, optical[2] = {}, discrete[2] = {};
        int calls = 0;
        const double step = 2.0 * std::numbers::pi * kToneFrequency / sampleRate_;
        for (uint64_t done = 0; done < frames;) {
            const auto n = static_cast<uint32_t>(std::min<uint64_t>(kBlock, frames - done));
            for (uint32_t i = 0; i < n; ++i) {
                const auto x =
                    static_cast<float>(amplitude * std::sin(step * static_cast<double>(phase_ + i)));
                // Both channels get the identical sample, so a difference between them comes from
                // the unit, not the input.
                input_[0][i] = input_[1][i] = x;
            }
            const float* inputs[2] = {input_[0].data(), input_[1].data()};
            float* outputs[2] = {output_[0].data(), output_[1].data()};
            if (!host_.render(position_, n, InputFeed{inputs, 2, n}, InputFeed{}, outputs, error))
                return false;
            StageGains gains;
            // The stage gains are read after every render call and summed for the window's
            // average.
            if (!host_.stageGains(gains))
                return error.set(kExitFailure,
                                 "the unit does not report its stage gains; is it an older build?");
            for (int k = 0; k < 2; ++k) {
                for (uint32_t i = 0; i < n; ++i)
                    squares[k] += static_cast<double>(output_[k][i]) * static_cast<double>(output_[k][i]);
                optical[k] += static_cast<double>(reductionDecibels(gains.optical[k]));
                discrete[k] += static_cast<double>(reductionDecibels(gains.discrete[k]));
            }
            ++calls;
            position_ += n;
            // The phase wraps at whole cycles when the rate allows, so it never loses precision.
            phase_ = (phase_ + n) % wrap();
            done += n;
        }
        for (int k = 0; k < 2; ++k) {
            // The RMS over the window is multiplied by sqrt 2, so a full-scale sine reads 0 dBFS
            // as a peak level, like the input axis.
            out.output[k] =
                decibels(std::sqrt(squares[k] / static_cast<double>(frames)) * std::numbers::sqrt2);
            out.optical[k] = optical[k] / calls;
            out.discrete[k] = discrete[k] / calls;
        }
        host_.pumpRunLoop();
        return true;
    }

    // Frames of a whole number of tone cycles (the sample rate itself when it has none shorter).
    uint64_t wrap() const {
        const auto rate = static_cast<uint64_t>(sampleRate_);
        if (static_cast<double>(rate) != sampleRate_) return uint64_t{1} << 40;
        return rate;
    }

    UnitHost& host_;
    double sampleRate_;
    std::vector<float> input_[2], output_[2];
    int64_t position_ = 0;
    uint64_t phase_ = 0;
};

// Two decimals, as used in every CSV field.
std::string levelText(double dB) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", dB);
    return text;
}

// The larger of two channels' values.
double larger(const double (&values)[2]) {
    return std::max(values[0], values[1]);
}

double roundDown(double value, double step) {
    return std::floor(value / step) * step;
}

double roundUp(double value, double step) {
    return std::ceil(value / step) * step;
}

} // namespace

bool measureCurve(const CurveRequest& request, CurveMeasurement& out, ToolError& error) {
    // The negated conjunction also rejects NaN, which fails both comparisons.
    if (!(request.sampleRate >= kMinSampleRate && request.sampleRate <= kMaxSampleRate))
        return error.set(kExitUsage, "the sample rate must lie between " +
                                         std::to_string(static_cast<int>(kMinSampleRate)) + " and " +
                                         std::to_string(static_cast<int>(kMaxSampleRate)) + " Hz");
    // Runs before the unit is opened, so a clash costs no measuring time.
    if (request.settings.stateFile && refersToSameFile(request.output, *request.settings.stateFile))
        return error.set(kExitUsage, "refusing to write the plot '" + request.output +
                                         "' over the state file; name another file");
    UnitHost host;
    if (!host.open(request.componentsFolder, error)) return false;
    std::vector<ParameterDescription> parameters;
    if (!host.describeParameters(parameters, error)) return false;
    ResolvedSettings resolved;
    if (!resolveSettings(host, parameters, request.settings, resolved, error)) return false;
    // Settings are resolved against the parameter list before prepare, and applied after it.
    if (!host.prepare(request.sampleRate, 2, 2, 0, kBlock, error)) return false;
    if (!applySettings(host, parameters, request.settings, resolved, error)) return false;

    out = CurveMeasurement{};
    out.settings = resolved.description;
    out.sampleRate = request.sampleRate;
    Sweep sweep(host, request.sampleRate);
    for (int level = kLowestLevel; level <= kHighestLevel; ++level) {
        CurvePoint point;
        if (!sweep.measure(level, point, error)) return false;
        out.points.push_back(point);
    }
    return true;
}

// One row per level, with seven columns: the input, then each pair of per-channel values.
std::string curveCSV(const CurveMeasurement& measurement) {
    std::string text =
        "input_dbfs,output_dbfs_1,output_dbfs_2,optical_gr_db_1,optical_gr_db_2,discrete_gr_db_1,"
        "discrete_gr_db_2\n";
    for (const CurvePoint& p : measurement.points) {
        text += levelText(p.inputLevel);
        for (const double value : {p.outputLevel[0], p.outputLevel[1], p.opticalGR[0], p.opticalGR[1],
                                   p.discreteGR[0], p.discreteGR[1]})
            text += "," + levelText(value);
        text += "\n";
    }
    return text;
}

bool writeCurvePlot(const std::string& path, const CurveMeasurement& measurement, ToolError& error) {
    Canvas canvas(kWidth, kHeight);
    char subtitle[256];
    std::snprintf(
        subtitle, sizeof subtitle,
        "1 kHz sine on both channels, %.0f Hz, 1 dB steps, each held until settled and measured over "
        "its last 200 ms",
        measurement.sampleRate);
    canvas.page("Static curve  \u00b7  " + measurement.settings, subtitle);

    // The axis range starts from the input range. Outputs below -120 dB are clamped for the axis
    // only, so silence at -200 does not stretch the plot.
    double lowest = kLowestLevel, highest = kHighestLevel, deepest = 0;
    bool channelsDiffer = false;
    for (const CurvePoint& p : measurement.points) {
        for (const double level : p.outputLevel) {
            lowest = std::min(lowest, std::max(level, -120.0));
            highest = std::max(highest, level);
        }
        // The deepest reduction sums the larger channel's value of each stage, matching the dashed
        // "both stages" curve.
        deepest = std::max({deepest, larger(p.opticalGR) + larger(p.discreteGR)});
        channelsDiffer = channelsDiffer || std::fabs(p.outputLevel[0] - p.outputLevel[1]) > 0.05;
    }
    // Adds 8% headroom and rounds to 3 dB, or to 6 dB past 12 dB: a depth of 10 gives 12, and 20
    // gives 24. The minimum is 3 when nothing is reduced.
    const double range = std::max(3.0, roundUp(deepest * 1.08, deepest > 12 ? 6.0 : 3.0));

    // Output levels within half a decibel of the input's range keep both axes alike.
    const double outputLow = roundDown(lowest + 0.5, 6), outputHigh = roundUp(highest - 0.5, 6);
    Panel transfer{110, 130, 680, 680, kLowestLevel, kHighestLevel, outputLow, outputHigh};
    Panel reduction{900, 130, 660, 680, kLowestLevel, kHighestLevel, -range, 0};
    const std::vector<double> inputTicks = niceTicks(kLowestLevel, kHighestLevel, 11, {6, 12});

    canvas.panel(transfer, inputTicks, TickFormat::Decibels, "input level (dBFS, sine peak)",
                 niceTicks(transfer.yMin, transfer.yMax, 12, {6, 12, 24}), "output level (dBFS, sine peak)",
                 0.0);
    cairo_t* cr = canvas.context();
    canvas.clipTo(transfer);
    const double dash[] = {7, 5};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 1.5);
    canvas.setColour(colours::kMutedText);
    // The unity line uses the x range as y values, drawing output = input across the panel and
    // clipped to it.
    cairo_move_to(cr, transfer.x(transfer.xMin), transfer.y(transfer.xMin));
    cairo_line_to(cr, transfer.x(transfer.xMax), transfer.y(transfer.xMax));
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    // A measured curve: a line with a dot per step; a derived one dashed, without dots.
    const auto curve = [&](const Panel& panel, const Colour& colour, double width, auto value,
                           bool measured = true) {
        cairo_new_path(cr);
        for (const CurvePoint& p : measurement.points)
            cairo_line_to(cr, panel.x(p.inputLevel), panel.y(value(p)));
        canvas.setColour(colour);
        cairo_set_line_width(cr, width);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // A dash count of 0 turns dashing off, giving a solid line for measured curves.
        cairo_set_dash(cr, dash, measured ? 0 : 2, 0);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        if (!measured) return;
        for (const CurvePoint& p : measurement.points) {
            cairo_arc(cr, panel.x(p.inputLevel), panel.y(value(p)), width + 0.8, 0, 2 * std::numbers::pi);
            cairo_fill(cr);
        }
    };
    curve(transfer, colours::kOutput, 2.2, [](const CurvePoint& p) { return p.outputLevel[0]; });
    // The second channel is drawn only when some level differs by more than 0.05 dB between the
    // channels.
    if (channelsDiffer)
        curve(transfer, colours::kInput, 1.6, [](const CurvePoint& p) { return p.outputLevel[1]; });
    canvas.unclip();
    std::vector<LegendEntry> transferLegend = {{"unity", colours::kMutedText, LegendMark::DashedLine},
                                               {channelsDiffer ? "output ch 1" : "output", colours::kOutput}};
    if (channelsDiffer) transferLegend.push_back({"output ch 2", colours::kInput});
    canvas.legend(transferLegend, transfer.right(), transfer.top - 12);

    canvas.panel(reduction, inputTicks, TickFormat::Decibels, "input level (dBFS, sine peak)",
                 niceTicks(-range, 0, 10, {0.5, 1, 2, 3, 6, 12}), "gain reduction (dB)", 0.0);
    canvas.clipTo(reduction);
    curve(
        reduction, colours::kText, 1.6,
        [](const CurvePoint& p) { return -(larger(p.opticalGR) + larger(p.discreteGR)); }, false);
    curve(reduction, colours::kOptical, 2.2, [](const CurvePoint& p) { return -larger(p.opticalGR); });
    curve(reduction, colours::kDiscrete, 2.2, [](const CurvePoint& p) { return -larger(p.discreteGR); });
    canvas.unclip();
    canvas.legend({{"optical stage", colours::kOptical},
                   {"discrete stage", colours::kDiscrete},
                   {"both stages", colours::kText, LegendMark::DashedLine}},
                  reduction.right(), reduction.top - 12);

    return canvas.writePNG(path, "the plot", error);
}

bool runCurve(const CurveRequest& request, ToolError& error) {
    CurveMeasurement measurement;
    if (!measureCurve(request, measurement, error)) return false;
    if (!writeCurvePlot(request.output, measurement, error)) return false;
    // The CSV is printed only after the plot has been written, so a failed write produces no
    // table.
    if (request.csv) std::fputs(curveCSV(measurement).c_str(), stdout);
    return true;
}

} // namespace velmoranmc
