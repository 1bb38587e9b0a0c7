/*
 * Gathers per-window peak, RMS and gain reduction during a render and draws them with cairo as a
 * PNG with three lanes. RenderTrace::add spreads each block over fixed-length columns, filling the
 * open column and closing it when full. At kMaxColumns closed columns, neighbours merge in pairs
 * and the column length doubles. Short-term loudness is stored on its own through
 * setShortTermLoudness. writeRenderPlot reads columns(), derives each lane's range from the data,
 * turns columns into Series and draws the levels, loudness and reduction panels in that order
 * before writing the file.
 */
#include "tools/velmoranmc/RenderTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "tools/velmoranmc/PlotCanvas.h"
#include "tools/velmoranmc/SignalAnalyser.h"

namespace velmoranmc {
namespace {

using namespace plot;

constexpr int kTraceWidth = 1600;
constexpr int kTraceHeight = 900;
// levelFloor clamps its result between these two bounds.
constexpr double kLowestFloor = -60.0;
constexpr double kHighestFloor = -24.0;
constexpr double kLevelCeiling = 6.0;
// The loudness lane always runs this many LU below the ceiling chosen by loudnessCeiling.
constexpr double kLoudnessSpan = 36.0;

double traceDecibels(double linear) {
    // Values at or below 1e-9 return -180 dB, which is 20·log10(1e-9), so log10 of zero is never
    // taken.
    return linear > 1e-9 ? 20.0 * std::log10(linear) : -180.0;
}

void accumulate(const float* const* channels, uint32_t count, uint32_t first, uint32_t frames, float& peak,
                double& squares) {
    if (channels == nullptr) return;
    for (uint32_t c = 0; c < count; ++c) {
        const float* samples = channels[c];
        if (samples == nullptr) continue;
        for (uint32_t i = first; i < first + frames; ++i) {
            const float magnitude = std::fabs(samples[i]);
            // The comparison is false for NaN and infinity, so those samples are skipped. They
            // still count in the column's frames, which makes them weigh as silence in the RMS.
            if (!(magnitude <= 3.4e38f)) continue; // NaN or infinite
            peak = std::max(peak, magnitude);
            squares += static_cast<double>(magnitude) * static_cast<double>(magnitude);
        }
    }
}

// Peaks and reductions combine by maximum while squares and frames are summed, so the merged RMS
// is the RMS over both spans.
void merge(TraceColumn& into, const TraceColumn& next) {
    into.inputPeak = std::max(into.inputPeak, next.inputPeak);
    into.outputPeak = std::max(into.outputPeak, next.outputPeak);
    into.inputSquares += next.inputSquares;
    into.outputSquares += next.outputSquares;
    into.frames += next.frames;
    into.opticalReduction = std::max(into.opticalReduction, next.opticalReduction);
    into.discreteReduction = std::max(into.discreteReduction, next.discreteReduction);
}

// The level axis reaches 6 dB below the quietest 2 % of the RMS windows (silence aside), in steps
// of 6 dB from -60 to -24 dBFS, so that the programme fills the panel.
double levelFloor(const std::vector<TraceColumn>& columns, uint32_t inputChannels, uint32_t outputChannels) {
    // Input and output RMS both enter the pool. Columns at or below 1e-5 (-100 dB) are left out as
    // silence.
    std::vector<double> levels;
    for (const TraceColumn& column : columns)
        for (const double rms : {column.inputRMS(inputChannels), column.outputRMS(outputChannels)})
            if (rms > 1e-5) levels.push_back(traceDecibels(rms));
    if (levels.empty()) return kLowestFloor;
    // Index size/50 is the 2nd percentile, which nth_element moves into place. For example, a
    // value of -41 dB minus 6 gives -47, floors to -48 and stays within the clamp.
    const auto quiet = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 50);
    std::nth_element(levels.begin(), quiet, levels.end());
    return std::clamp(std::floor((*quiet - 6.0) / 6.0) * 6.0, kLowestFloor, kHighestFloor);
}

// The deepest reduction, rounded up to a scale that leaves a little room below it.
double reductionRange(double deepest) {
    // The 8 % margin pushes a 5.6 dB reduction (6.05) past the 6 dB scale, giving 9. No reduction
    // gives 3.
    for (const double range : {3.0, 6.0, 9.0, 12.0, 18.0, 24.0, 36.0, 48.0, 60.0})
        if (deepest * 1.08 <= range) return range;
    // Reductions deeper than the largest scale are clamped to it when drawn.
    return 60.0;
}

struct Series {
    // Parallel vectors: values[i] belongs to times[i].
    std::vector<double> times;  // seconds
    std::vector<double> values; // in the panel's units, already clamped
};

Colour withAlpha(Colour colour, double alpha) {
    colour.a = alpha;
    return colour;
}

// Points closer together than a pixel are drawn per group of kGroupPixels: a line becomes the
// band from the group's lowest to its highest value, an area reaches the group's extreme.
constexpr double kGroupPixels = 4.0;

struct Band {
    // One entry per group: its centre time and the lowest and highest value that fell in it.
    std::vector<double> times, low, high;
};

Band grouped(const Series& series, const Panel& panel) {
    Band band;
    // Group width is four pixels' worth of seconds. A 60 s axis over a 1460-pixel panel gives
    // about 0.164 s.
    const double groupWidth = kGroupPixels * (panel.xMax - panel.xMin) / panel.width;
    for (size_t i = 0; i < series.times.size(); ++i) {
        const double group = std::floor((series.times[i] - panel.xMin) / groupWidth);
        const double time = panel.xMin + (group + 0.5) * groupWidth;
        // Only consecutive points merge, which relies on the times rising. A later point landing
        // in an earlier group would start a new entry.
        if (band.times.empty() || band.times.back() != time) {
            band.times.push_back(time);
            band.low.push_back(series.values[i]);
            band.high.push_back(series.values[i]);
        } else {
            band.low.back() = std::min(band.low.back(), series.values[i]);
            band.high.back() = std::max(band.high.back(), series.values[i]);
        }
    }
    return band;
}

// A line through the points, or the area between it and `base`.
void drawSeries(Canvas& canvas, const Panel& panel, const Series& series, const Colour& colour,
                double lineWidth, bool area, double base) {
    if (series.times.empty()) return;
    cairo_t* cr = canvas.context();
    cairo_new_path(cr);
    canvas.setColour(colour);
    // A series becomes dense once it has more points than the panel is pixels wide, and it is then
    // drawn as grouped bands.
    const bool dense = static_cast<double>(series.times.size()) > panel.width;
    if (dense) {
        // A band covers more than a line: let what lies below show through.
        if (!area) canvas.setColour(withAlpha(colour, colour.a * 0.7));
        const Band band = grouped(series, panel);
        // An area whose base sits at or below the panel's bottom, as in the level lanes, follows
        // the group highs. The reduction lane's base of 0 is its top, so it follows the lows.
        // Either way the fill reaches the value furthest from the base.
        const std::vector<double>& extreme = base <= panel.yMin ? band.high : band.low;
        if (area) cairo_move_to(cr, panel.left, panel.y(base));
        for (size_t i = 0; i < band.times.size(); ++i)
            cairo_line_to(cr, panel.x(band.times[i]), panel.y(area ? extreme[i] : band.high[i]));
        if (area) {
            cairo_line_to(cr, panel.right(), panel.y(base));
        } else {
            // A dense line runs forward along the highs and back along the lows. The closed shape
            // is then filled as a band.
            for (size_t i = band.times.size(); i-- > 0;)
                cairo_line_to(cr, panel.x(band.times[i]), panel.y(band.low[i]));
        }
        cairo_close_path(cr);
        cairo_fill(cr);
        return;
    }
    // A sparse area starts at the first point's time on the base and closes at the last point's
    // time.
    if (area) cairo_move_to(cr, panel.x(series.times.front()), panel.y(base));
    for (size_t i = 0; i < series.times.size(); ++i)
        cairo_line_to(cr, panel.x(series.times[i]), panel.y(series.values[i]));
    if (area) {
        cairo_line_to(cr, panel.x(series.times.back()), panel.y(base));
        cairo_close_path(cr);
        cairo_fill(cr);
    } else {
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // lineWidth matters only here, for sparse lines; dense bands and areas are filled.
        cairo_set_line_width(cr, lineWidth);
        cairo_stroke(cr);
    }
}

std::string secondsText(double seconds) {
    char text[32];
    // Under two minutes the text has two decimals. Otherwise it is rounded minutes and seconds, so
    // 125.4 s becomes "2:05 min".
    if (seconds < 120)
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld min", std::lround(seconds) / 60,
                      std::lround(seconds) % 60);
    return text;
}

// Readings as points in time, the quietest held at the lane's floor.
Series shortTermSeries(const std::vector<float>& readings, double floor, double ceiling) {
    Series series;
    for (size_t i = 0; i < readings.size(); ++i) {
        // Reading i is placed at (i + 1) steps.
        series.times.push_back(static_cast<double>(i + 1) * SignalAnalyser::kShortTermStep);
        const double value = readings[i];
        // NaN readings sit on the floor, and -inf clamps to it too.
        series.values.push_back(std::isnan(value) ? floor : std::clamp(value, floor, ceiling));
    }
    return series;
}

// The loudness lane spans 36 LU up to the loudest reading rounded up to 6 LU with room above.
double loudnessCeiling(const std::vector<float>& input, const std::vector<float>& output) {
    double loudest = -std::numeric_limits<double>::infinity();
    for (const std::vector<float>* readings : {&input, &output})
        for (const float value : *readings)
            if (std::isfinite(value)) loudest = std::max(loudest, static_cast<double>(value));
    if (!std::isfinite(loudest)) return 0.0;
    // Loudest -14.3 LUFS plus 2 gives -12.3, which rounds up to -12. The lane then spans -48 to
    // -12. The ceiling is clamped to between -30 and 12, and is 0 when nothing is finite.
    return std::clamp(std::ceil((loudest + 2.0) / 6.0) * 6.0, -30.0, 12.0);
}

} // namespace

float reductionDecibels(float gain) {
    // NaN and non-positive gains fail the first test and return 0, as do gains of 1 or more. A
    // gain of 0.5 gives about 6.02 dB.
    if (!(gain > 0.0f) || gain >= 1.0f) return 0.0f;
    return static_cast<float>(-20.0 * std::log10(static_cast<double>(gain)));
}

double TraceColumn::inputRMS(uint32_t channels) const {
    // Both the mean over frames times channels and the result are 0 for an empty column or zero
    // channels.
    const double count = static_cast<double>(frames) * channels;
    return count > 0 ? std::sqrt(inputSquares / count) : 0.0;
}

double TraceColumn::outputRMS(uint32_t channels) const {
    const double count = static_cast<double>(frames) * channels;
    return count > 0 ? std::sqrt(outputSquares / count) : 0.0;
}

RenderTrace::RenderTrace(int sampleRate, uint32_t inputChannels, uint32_t outputChannels)
    : sampleRate_(std::max(sampleRate, 1)), inputChannels_(inputChannels), outputChannels_(outputChannels),
      framesPerColumn_(static_cast<uint64_t>(std::max(sampleRate_ / 100, 1))) {
    columns_.reserve(kMaxColumns);
}

void RenderTrace::add(const float* const* input, const float* const* output, uint32_t frames,
                      const StageGains& gains) {
    // Each stage reports the deeper of its two gains. That one value marks every column the block
    // touches.
    const float optical = std::max(reductionDecibels(gains.optical[0]), reductionDecibels(gains.optical[1]));
    const float discrete =
        std::max(reductionDecibels(gains.discrete[0]), reductionDecibels(gains.discrete[1]));
    uint32_t done = 0;
    while (done < frames) {
        // n is the number of frames until the open column fills or the block ends. done is the
        // offset into the block's channel arrays.
        const uint32_t n =
            static_cast<uint32_t>(std::min<uint64_t>(framesPerColumn_ - open_.frames, frames - done));
        accumulate(input, inputChannels_, done, n, open_.inputPeak, open_.inputSquares);
        accumulate(output, outputChannels_, done, n, open_.outputPeak, open_.outputSquares);
        open_.frames += n;
        open_.opticalReduction = std::max(open_.opticalReduction, optical);
        open_.discreteReduction = std::max(open_.discreteReduction, discrete);
        done += n;
        if (open_.frames >= framesPerColumn_) {
            columns_.push_back(open_);
            open_ = TraceColumn{};
            // Merging happens as soon as the closed count reaches kMaxColumns, so it never grows
            // past that.
            if (columns_.size() >= kMaxColumns) mergePairs();
        }
    }
    totalFrames_ += frames;
}

void RenderTrace::mergePairs() {
    size_t kept = 0;
    // Pairs (0,1), (2,3) and so on are written in place from the front. kept never passes i, so no
    // unread column is overwritten.
    for (size_t i = 0; i + 1 < columns_.size(); i += 2) {
        TraceColumn pair = columns_[i];
        merge(pair, columns_[i + 1]);
        columns_[kept++] = pair;
    }
    // An odd one out is half a new column: it stays open.
    if (columns_.size() % 2 != 0) {
        TraceColumn rest = columns_.back();
        merge(rest, open_);
        open_ = rest;
    }
    columns_.resize(kept);
    // The doubled length applies to every column closed from now on, for example 480 to 960 frames
    // at 48 kHz.
    framesPerColumn_ *= 2;
}

void RenderTrace::setShortTermLoudness(std::vector<float> input, std::vector<float> output) {
    inputShortTerm_ = std::move(input);
    outputShortTerm_ = std::move(output);
}

std::vector<TraceColumn> RenderTrace::columns() const {
    // This returns a copy, with the open column appended only when it holds frames.
    std::vector<TraceColumn> all = columns_;
    if (open_.frames > 0) all.push_back(open_);
    return all;
}

bool writeRenderPlot(const std::string& path, const RenderTrace& trace, const std::string& title,
                     ToolError& error) {
    Canvas canvas(kTraceWidth, kTraceHeight);
    const std::vector<TraceColumn> columns = trace.columns();
    const double rate = trace.sampleRate();
    const double duration = static_cast<double>(trace.totalFrames()) / rate;

    // Each column at its centre; the first and last also reach the ends of the time axis.
    std::vector<double> times;
    // Centre times come from a running frame offset, because the last column may be shorter than
    // the rest.
    uint64_t start = 0;
    for (const TraceColumn& column : columns) {
        times.push_back((static_cast<double>(start) + column.frames / 2.0) / rate);
        start += column.frames;
    }
    if (!times.empty()) {
        // Pinning the ends at 0 and the full duration makes every series span the whole time axis.
        times.front() = 0.0;
        times.back() = duration;
    }
    const double floor = levelFloor(columns, trace.inputChannels(), trace.outputChannels());
    Series inputPeak, inputRMS, outputPeak, outputRMS, optical, discrete;
    for (Series* s : {&inputPeak, &inputRMS, &outputPeak, &outputRMS, &optical, &discrete})
        s->times = times;
    double deepest = 0;
    // Levels are clamped to the lane, from the data-derived floor up to +6 dBFS.
    const auto level = [floor](double linear) {
        return std::clamp(traceDecibels(linear), floor, kLevelCeiling);
    };
    for (const TraceColumn& column : columns) {
        inputPeak.values.push_back(level(column.inputPeak));
        inputRMS.values.push_back(level(column.inputRMS(trace.inputChannels())));
        outputPeak.values.push_back(level(column.outputPeak));
        outputRMS.values.push_back(level(column.outputRMS(trace.outputChannels())));
        // deepest starts at 0 and takes the largest reduction of either stage over all columns.
        deepest = std::max({deepest, static_cast<double>(column.opticalReduction),
                            static_cast<double>(column.discreteReduction)});
    }
    const double range = reductionRange(deepest);
    for (const TraceColumn& column : columns) {
        // Reductions are drawn as negative dB capped at the range, so 0 is the lane's top.
        optical.values.push_back(-std::min<double>(column.opticalReduction, range));
        discrete.values.push_back(-std::min<double>(column.discreteReduction, range));
    }

    char subtitle[256];
    // The window length uses the current column length, so 960 frames at 48000 Hz show as 20 ms.
    std::snprintf(subtitle, sizeof subtitle, "%u in / %u out, %d Hz, %s  \u00b7  peak and RMS per %.0f ms",
                  trace.inputChannels(), trace.outputChannels(), trace.sampleRate(),
                  secondsText(duration).c_str(),
                  1000.0 * static_cast<double>(trace.framesPerColumn()) / rate);
    canvas.page(title, subtitle);

    // A zero duration still gets a 1 s axis.
    const double xMax = duration > 0 ? duration : 1.0;
    // From 120 s the ticks use minute-friendly steps and m:ss labels. Shorter files pass an empty
    // step list.
    const bool minutes = xMax >= 120;
    const std::vector<double> timeSteps =
        minutes ? std::vector<double>{1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200}
                : std::vector<double>{};
    const std::vector<double> timeTicks = niceTicks(0, xMax, 12, timeSteps);
    const TickFormat timeFormat = minutes ? TickFormat::MinutesSeconds : TickFormat::Seconds;

    const double loudTop = loudnessCeiling(trace.inputShortTerm(), trace.outputShortTerm());
    const double loudFloor = loudTop - kLoudnessSpan;
    Panel levels{100, 130, kTraceWidth - 140.0, 300, 0, xMax, floor, kLevelCeiling};
    Panel loudness{100, 480, kTraceWidth - 140.0, 150, 0, xMax, loudFloor, loudTop};
    Panel reduction{100, 680, kTraceWidth - 140.0, 150, 0, xMax, -range, 0};

    canvas.panel(levels, timeTicks, timeFormat, "", niceTicks(floor, kLevelCeiling, 11, {3, 6, 12}),
                 "level (dBFS)", 0.0);
    canvas.clipTo(levels);
    // Calls draw in order: input peak and RMS as areas from the floor first, then the output lines
    // over them.
    drawSeries(canvas, levels, inputPeak, withAlpha(colours::kInput, 0.28), 0, true, floor);
    drawSeries(canvas, levels, inputRMS, withAlpha(colours::kInput, 0.40), 0, true, floor);
    drawSeries(canvas, levels, outputRMS, withAlpha(colours::kOutput, 0.55), 1.2, false, 0);
    drawSeries(canvas, levels, outputPeak, colours::kOutput, 1.8, false, 0);
    canvas.unclip();
    canvas.legend({{"input peak", withAlpha(colours::kInput, 0.28), LegendMark::Area},
                   {"input RMS", withAlpha(colours::kInput, 0.57), LegendMark::Area},
                   {"output peak", colours::kOutput, LegendMark::Line},
                   {"output RMS", withAlpha(colours::kOutput, 0.55), LegendMark::Line}},
                  levels.right(), levels.top - 12);

    canvas.panel(loudness, timeTicks, timeFormat, "", niceTicks(loudFloor, loudTop, 7, {3, 6, 12}),
                 "short-term (LUFS)", -23.0);
    canvas.clipTo(loudness);
    drawSeries(canvas, loudness, shortTermSeries(trace.inputShortTerm(), loudFloor, loudTop),
               withAlpha(colours::kInput, 0.40), 0, true, loudFloor);
    drawSeries(canvas, loudness, shortTermSeries(trace.outputShortTerm(), loudFloor, loudTop),
               colours::kOutput, 1.8, false, 0);
    canvas.unclip();
    canvas.legend({{"input short-term", withAlpha(colours::kInput, 0.57), LegendMark::Area},
                   {"output short-term", colours::kOutput, LegendMark::Line}},
                  loudness.right(), loudness.top - 12);

    canvas.panel(reduction, timeTicks, timeFormat, minutes ? "time (m:ss)" : "time (s)",
                 niceTicks(-range, 0, 6, {1, 2, 3, 6, 12}), "gain reduction (dB)", 0.0);
    canvas.clipTo(reduction);
    // Reduction areas fill from 0 at the top down to each value, before the lines are drawn on
    // top.
    drawSeries(canvas, reduction, discrete, withAlpha(colours::kDiscrete, 0.12), 0, true, 0);
    drawSeries(canvas, reduction, optical, withAlpha(colours::kOptical, 0.16), 0, true, 0);
    drawSeries(canvas, reduction, optical, colours::kOptical, 1.6, false, 0);
    drawSeries(canvas, reduction, discrete, colours::kDiscrete, 1.6, false, 0);
    canvas.unclip();
    canvas.legend({{"optical stage", colours::kOptical, LegendMark::Line},
                   {"discrete stage", colours::kDiscrete, LegendMark::Line}},
                  reduction.right(), reduction.top - 12);

    // The result and any error come from the canvas's write.
    return canvas.writePNG(path, "the plot", error);
}

} // namespace velmoranmc
