/*
 * Measures how a unit distorts and aliases pure tones. For each tone it opens a fresh unit with
 * the requested settings, feeds the same sine to both inputs and lets it settle. It then captures
 * one window of the left output and takes its Hann-windowed power spectrum. Bins are sorted into
 * the tone, in-band harmonics, harmonics folded back from above the Nyquist frequency, and
 * everything else; each group is summed between 20 Hz and 20 kHz and expressed in dB against the
 * tone. runAliasing measures first, then writes the PNG plot, then prints the table or CSV.
 */
#include "tools/velmoranmc/AliasingCommand.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>

#include "tools/velmoranmc/CommandLine.h"
#include "tools/velmoranmc/FileIdentity.h"
#include "tools/velmoranmc/PlotCanvas.h"
#include "tools/velmoranmc/UnitHost.h"

namespace velmoranmc {
namespace {

using namespace plot;

// Frames handed to the unit per render call; the last block of a tone may be shorter.
constexpr uint32_t kAliasingBlock = 512;
// The analysis window: a power of two, so that the tone sits exactly on a bin.
constexpr size_t kWindow = 65536;
// Rendered and discarded before the window is captured, so start-up transients stay out of the
// spectrum: 2 s at 48000 Hz is 96000 frames.
constexpr double kSettleSeconds = 2.0;
// Bins either side of a component that belong to it (the Hann window's main lobe and a margin for
// the envelope's slow movement).
constexpr size_t kLobe = 3;
constexpr double kLowestAnalysed = 20.0;
constexpr double kHighestAnalysed = 20000.0;
constexpr double kFloor = -200.0;

constexpr int kAliasingWidth = 1600;
constexpr int kAliasingHeight = 900;

// In-place radix-2 transform of a power-of-two length.
void transform(std::vector<std::complex<double>>& x) {
    const size_t n = x.size();
    // First pass: puts the samples in bit-reversed index order, so the butterflies below can
    // combine neighbours in place.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    // Each pass merges pairs of half-length transforms, advancing the twiddle factor by repeated
    // multiplication by unit.
    for (size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(length);
        const std::complex<double> unit(std::cos(angle), std::sin(angle));
        for (size_t start = 0; start < n; start += length) {
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> a = x[start + k];
                const std::complex<double> b = x[start + k + length / 2] * w;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
                w *= unit;
            }
        }
    }
}

double powerDecibels(double powerRatio) {
    // A zero or negative ratio reports kFloor, and so does a tiny one: 1e-25 would give -250 dB
    // and is clamped to -200.
    return powerRatio > 0.0 ? std::max(10.0 * std::log10(powerRatio), kFloor) : kFloor;
}

// The power spectrum of one Hann-windowed window, bins 0 to N/2.
std::vector<double> powerSpectrum(const std::vector<float>& samples) {
    std::vector<std::complex<double>> x(kWindow);
    for (size_t n = 0; n < kWindow; ++n) {
        // Hann weight of sample n, zero at n = 0; samples must hold at least kWindow values.
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(n) / kWindow);
        x[n] = w * static_cast<double>(samples[n]);
    }
    transform(x);
    std::vector<double> power(kWindow / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm(x[k]);
    return power;
}

// Sorts the spectrum of a tone on bin `toneBin` into the tone, its harmonics below the Nyquist
// frequency, the harmonics above it folded back into the band (at |k f - m fs|, up to eight times
// the sample rate), and the rest of the audio band.
AliasingPoint analyse(const std::vector<double>& power, size_t toneBin, double sampleRate) {
    // Width of one bin: at 48000 Hz, 48000 / 65536 = 0.732421875 Hz.
    const double binHz = sampleRate / static_cast<double>(kWindow);
    const size_t last = power.size() - 1;
    // Where lobes overlap, the higher role wins through the max in mark, so a bin near both the
    // tone and a folded harmonic counts as tone.
    enum Role { kRest, kFolded, kHarmonic, kTone };
    std::vector<int> role(power.size(), kRest);
    const auto mark = [&](size_t centre, int what) {
        for (size_t k = centre > kLobe ? centre - kLobe : 0; k <= std::min(centre + kLobe, last); ++k)
            role[k] = std::max(role[k], what);
    };
    mark(toneBin, kTone);
    // Example at 48000 Hz with a 9000 Hz tone on bin 12288: h = 2 lands on bin 24576 (18000 Hz),
    // below the last bin 32768, so it is a harmonic.
    for (size_t h = 2; h * toneBin <= last; ++h)
        mark(h * toneBin, kHarmonic);
    for (size_t h = 2; h * toneBin <= 8 * kWindow; ++h) {
        // Same tone, h = 4: 49152 is past N/2 and folds to 65536 - 49152 = 16384, or 12000 Hz. h =
        // 3 folds to 28672 (21000 Hz), which is outside the analysed band. A harmonic on a
        // multiple of the sample rate folds to bin 0.
        const size_t wrapped = h * toneBin % kWindow;
        const size_t folded = wrapped <= kWindow / 2 ? wrapped : kWindow - wrapped;
        // Harmonics at or below the last bin were marked as harmonics above; only those beyond it
        // fold.
        if (h * toneBin > last) mark(folded, kFolded);
    }
    double tone = 0, harmonic = 0, folded = 0, rest = 0, worst = 0;
    size_t worstBin = 0;
    // Band edges in bins: at 48000 Hz, ceil(20 / 0.732) = 28, and 20000 / 0.732 truncates to
    // 27306.
    const auto lowest = static_cast<size_t>(std::ceil(kLowestAnalysed / binHz));
    const auto highest = std::min(last, static_cast<size_t>(kHighestAnalysed / binHz));
    for (size_t k = 0; k <= last; ++k) {
        // The tone is summed over its whole lobe before the band test, so the reference power does
        // not depend on the band edges.
        if (role[k] == kTone) tone += power[k];
        if (k < lowest || k > highest) continue;
        if (role[k] == kHarmonic) harmonic += power[k];
        if (role[k] == kRest) rest += power[k];
        if (role[k] != kFolded) continue;
        folded += power[k];
        // A component's power is spread over its main lobe: three bins.
        const double local = power[k] + (k > 0 ? power[k - 1] : 0.0) + (k < last ? power[k + 1] : 0.0);
        // The three-bin sum includes neighbours of any role; the highest sum and its bin become
        // the largest folded component.
        if (local > worst) worst = local, worstBin = k;
    }
    AliasingPoint point;
    point.frequency = static_cast<double>(toneBin) * binHz;
    point.harmonic = powerDecibels(harmonic / tone);
    point.folded = powerDecibels(folded / tone);
    point.other = powerDecibels(rest / tone);
    point.worst = powerDecibels(worst / tone);
    point.worstFrequency = static_cast<double>(worstBin) * binHz;
    return point;
}

std::string number(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

} // namespace

// Splits text on commas into frequencies in Hz, where a trailing k or K scales by 1000, so
// '1k,9000' gives 1000 and 9000. Every item is checked, including an empty one after a trailing
// comma. The first bad item, or a 201st tone, stops parsing with a message; out is cleared first.
bool parseTones(const std::string& text, std::vector<double>& out, std::string& message) {
    out.clear();
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        std::string item = text.substr(start, comma - start);
        double scale = 1.0;
        if (!item.empty() && (item.back() == 'k' || item.back() == 'K')) {
            item.pop_back();
            scale = 1000.0;
        }
        double value = 0;
        // The negated comparison rejects zero, negative and NaN values alike.
        if (!parseDecimal(item, value) || !(value * scale > 0.0)) {
            message =
                "'" + text.substr(start, comma - start) + "' is not a tone frequency in Hz (e.g. 9000 or 9k)";
            return false;
        }
        out.push_back(value * scale);
        if (out.size() > 200) {
            message = "at most 200 tones";
            return false;
        }
        start = comma + 1;
    }
    return true;
}

bool measureAliasing(const AliasingRequest& request, AliasingMeasurement& out, ToolError& error) {
    // Written as a negated range test, so that a NaN rate fails it too.
    if (!(request.sampleRate >= kMinSampleRate && request.sampleRate <= kMaxSampleRate))
        return error.set(kExitUsage, "the sample rate must lie between " +
                                         std::to_string(static_cast<int>(kMinSampleRate)) + " and " +
                                         std::to_string(static_cast<int>(kMaxSampleRate)) + " Hz");
    std::vector<double> tones = request.tones;
    // With no tones given, ten are used: 1000, 3000 and so on up to 19000 Hz.
    if (tones.empty())
        for (double f = 1000.0; f <= 19000.0; f += 2000.0)
            tones.push_back(f);
    const double binHz = request.sampleRate / static_cast<double>(kWindow);
    // Each tone must keep its main lobe clear of the Nyquist bin: at 44100 Hz the limit is 22050
    // minus 4 × 0.673, about 22047 Hz.
    for (const double f : tones)
        if (!(f >= kLowestAnalysed && f < request.sampleRate / 2.0 - 4.0 * binHz))
            return error.set(kExitUsage, "the tone " + number(f, 1) +
                                             " Hz lies outside 20 Hz to the Nyquist "
                                             "frequency of " +
                                             number(request.sampleRate / 2.0, 0) + " Hz");
    // Checked before any rendering, so a clashing output name costs no measurement time.
    if (request.settings.stateFile && refersToSameFile(request.output, *request.settings.stateFile))
        return error.set(kExitUsage, "refusing to write the plot '" + request.output +
                                         "' over the state file; name another file");
    out = AliasingMeasurement{};
    out.sampleRate = request.sampleRate;
    out.level = request.level;
    // The level in dBFS as a linear peak: -6 dB gives 10^(-0.3), about 0.501.
    const double amplitude = std::pow(10.0, request.level / 20.0);
    const auto settleFrames = static_cast<uint64_t>(kSettleSeconds * request.sampleRate);
    for (const double wanted : tones) {
        // A fresh unit per tone: each starts from rest, as the first did.
        UnitHost host;
        // Each step must succeed before the next: settings are resolved against the described
        // parameters before prepare, at two channels in and out, and applied after it.
        if (!host.open(request.componentsFolder, error)) return false;
        std::vector<ParameterDescription> parameters;
        if (!host.describeParameters(parameters, error)) return false;
        ResolvedSettings resolved;
        if (!resolveSettings(host, parameters, request.settings, resolved, error)) return false;
        if (!host.prepare(request.sampleRate, 2, 2, 0, kAliasingBlock, error)) return false;
        if (!applySettings(host, parameters, request.settings, resolved, error)) return false;
        // Every tone uses the same settings, so the description from the last unit stands for all
        // of them.
        out.settings = resolved.description;

        // The tone is snapped to the nearest whole bin, so the window holds a whole number of
        // cycles and its energy stays in the main lobe. The reported frequency is this bin's, not
        // the one asked for.
        const auto toneBin = static_cast<size_t>(std::llround(wanted / binHz));
        // At 48000 Hz this is 96000 + 65536 = 161536 frames: 315 full blocks and one of 256.
        const uint64_t total = settleFrames + kWindow;
        std::vector<float> input(kAliasingBlock), left(kAliasingBlock), right(kAliasingBlock), window;
        window.reserve(kWindow);
        for (uint64_t done = 0; done < total;) {
            const auto n = static_cast<uint32_t>(std::min<uint64_t>(kAliasingBlock, total - done));
            for (uint32_t i = 0; i < n; ++i) {
                // The phase in whole windows, so that it stays exact over any length.
                const uint64_t t = (done + i) % kWindow;
                // toneBin * t stays below 2^31, since toneBin is below 32768 and t below 65536, so
                // the phase index is exact.
                input[i] = static_cast<float>(
                    amplitude * std::sin(2.0 * std::numbers::pi * static_cast<double>(toneBin * t % kWindow) /
                                         static_cast<double>(kWindow)));
            }
            // The mono tone feeds both input channels; only the left output is analysed.
            const float* inputs[2] = {input.data(), input.data()};
            float* outputs[2] = {left.data(), right.data()};
            if (!host.render(static_cast<int64_t>(done), n, InputFeed{inputs, 2, n}, InputFeed{}, outputs,
                             error))
                return false;
            // Frames before settleFrames are rendered but dropped, so window ends with exactly
            // kWindow samples.
            for (uint32_t i = 0; i < n; ++i)
                if (done + i >= settleFrames) window.push_back(left[i]);
            done += n;
        }
        host.pumpRunLoop();
        out.points.push_back(analyse(powerSpectrum(window), toneBin, request.sampleRate));
    }
    return true;
}

// Columns are either fixed width for a terminal or comma-separated with two decimals, with rows in
// the order of measurement.points.
std::string aliasingTable(const AliasingMeasurement& measurement, bool csv) {
    std::string text =
        csv ? "tone_hz,harmonic_dbc,folded_dbc,largest_folded_dbc,largest_at_hz,other_dbc\n"
            : "    tone Hz   harmonic dBc   folded dBc   largest folded dBc    at Hz   other dBc\n";
    for (const AliasingPoint& p : measurement.points) {
        if (csv) {
            text += number(p.frequency, 2) + "," + number(p.harmonic, 2) + "," + number(p.folded, 2) + "," +
                    number(p.worst, 2) + "," + number(p.worstFrequency, 1) + "," + number(p.other, 2) + "\n";
        } else {
            char line[160];
            std::snprintf(line, sizeof line, "%11.1f %14.1f %12.1f %20.1f %8.0f %11.1f\n", p.frequency,
                          p.harmonic, p.folded, p.worst, p.worstFrequency, p.other);
            text += line;
        }
    }
    return text;
}

bool writeAliasingPlot(const std::string& path, const AliasingMeasurement& measurement, ToolError& error) {
    Canvas canvas(kAliasingWidth, kAliasingHeight);
    char subtitle[256];
    std::snprintf(subtitle, sizeof subtitle,
                  "sine tones at %.1f dBFS, %.0f Hz; content of channel 1 from 20 Hz to 20 kHz against the "
                  "tone, after %.0f s to settle",
                  measurement.level, measurement.sampleRate, kSettleSeconds);
    canvas.page("Harmonic and folded content  \u00b7  " + measurement.settings, subtitle);
    const double top = 0.0;
    double bottom = -120.0;
    // The lower limit starts at -120 dB and drops in 20 dB steps to cover the lowest harmonic,
    // folded or other value: -133 gives floor(-6.65) × 20 = -140. It never goes below -200.
    for (const AliasingPoint& p : measurement.points)
        bottom = std::min(bottom, std::floor(std::min({p.folded, p.harmonic, p.other}) / 20.0) * 20.0);
    bottom = std::max(bottom, -200.0);
    const double highest = std::min(20000.0, measurement.sampleRate / 2.0);
    // The x axis runs in kHz up to 20 kHz or the Nyquist frequency, whichever is lower.
    Panel panel{110, 130, 1440, 680, 0.0, highest / 1000.0, bottom, top};
    canvas.panel(panel, niceTicks(0.0, highest / 1000.0, 12), TickFormat::Decibels, "tone frequency (kHz)",
                 niceTicks(bottom, top, 12, {10, 20}), "content against the tone (dBc)", 0.0);
    cairo_t* cr = canvas.context();
    canvas.clipTo(panel);
    // Strokes one curve through all tones, then draws a dot at each tone on top, in the given
    // colour.
    const auto series = [&](const Colour& colour, auto value) {
        cairo_new_path(cr);
        for (const AliasingPoint& p : measurement.points)
            cairo_line_to(cr, panel.x(p.frequency / 1000.0), panel.y(value(p)));
        canvas.setColour(colour);
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
        for (const AliasingPoint& p : measurement.points) {
            cairo_arc(cr, panel.x(p.frequency / 1000.0), panel.y(value(p)), 3.2, 0, 2 * std::numbers::pi);
            cairo_fill(cr);
        }
    };
    series(colours::kOptical, [](const AliasingPoint& p) { return p.harmonic; });
    series(colours::kDiscrete, [](const AliasingPoint& p) { return p.folded; });
    series(colours::kOutput, [](const AliasingPoint& p) { return p.worst; });
    series(colours::kInput, [](const AliasingPoint& p) { return p.other; });
    canvas.unclip();
    canvas.legend({{"harmonics", colours::kOptical},
                   {"folded harmonics in all", colours::kDiscrete},
                   {"largest folded harmonic", colours::kOutput},
                   {"everything else", colours::kInput}},
                  panel.right(), panel.top - 12);
    return canvas.writePNG(path, "the plot", error);
}

// The plot is written before the table is printed, so a failed plot returns its error with nothing
// printed to standard output.
bool runAliasing(const AliasingRequest& request, ToolError& error) {
    AliasingMeasurement measurement;
    if (!measureAliasing(request, measurement, error)) return false;
    if (!writeAliasingPlot(request.output, measurement, error)) return false;
    std::fputs(aliasingTable(measurement, request.csv).c_str(), stdout);
    return true;
}

} // namespace velmoranmc
