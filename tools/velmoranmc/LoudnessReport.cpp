/*
 * Formats loudness and peak figures from the signal analyser as a text table, one-line summaries
 * or CSV rows, and runs the measure command over files. measureFile streams a sound file in
 * 4096-frame blocks into a SignalAnalyser and returns its figures and duration. runMeasure calls
 * it for each file and prints either measureLine or measureCsvRow under the CSV heading. A missing
 * figure prints as a dash with the minimum length it needs, or as an empty CSV field.
 */
#include "tools/velmoranmc/LoudnessReport.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/velmoranmc/AudioFiles.h"

namespace velmoranmc {
namespace {

// An empty optional means the figure was not measured; none gives the text printed in its place.
std::string figureOrNone(const std::optional<double>& value, const char* unit, const char* none) {
    return value ? formatDecibels(*value, unit) : std::string(none);
}

// A range is a width, never signed.
std::string rangeText(const std::optional<double>& range) {
    if (!range) return "- (under 3 s)";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f LU", *range);
    return text;
}

// A CSV number: one decimal, "-inf" for silence, empty when there is no figure.
std::string csvNumber(const std::optional<double>& value) {
    if (!value) return {};
    // Infinities are written as words, so a silent figure stays distinct from a missing one, which
    // is an empty field.
    if (std::isinf(*value)) return *value < 0 ? "-inf" : "inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", *value);
    return text;
}

// Quoted when it holds a separator, a quote or a line break; quotes doubled.
std::string csvText(const std::string& text) {
    // Fields without special characters pass unchanged; the name a"b,c is written as "a""b,c".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

std::string formatDecibels(double value, const char* unit) {
    char text[48];
    // Only negative infinity gets its own text. Otherwise, values from 0.05 up get a plus sign:
    // 1.5 prints +1.5, while 0.02 rounds to 0.0 and prints without one.
    if (std::isinf(value) && value < 0)
        std::snprintf(text, sizeof text, "-inf %s", unit);
    else
        std::snprintf(text, sizeof text, value >= 0.05 ? "+%.1f %s" : "%.1f %s", value, unit);
    return text;
}

std::string loudnessTable(const std::vector<std::pair<std::string, LoudnessFigures>>& rows) {
    std::string table;
    char line[256];
    // The heading uses the same column widths as the rows so they line up, with the first column
    // left blank above the row names.
    std::snprintf(line, sizeof line, "  %-8s  %-15s  %-13s  %-15s  %-12s  %s\n", "", "integrated", "range",
                  "max short-term", "sample peak", "true peak");
    table += line;
    for (const auto& [name, figures] : rows) {
        std::snprintf(line, sizeof line, "  %-8s  %-15s  %-13s  %-15s  %-12s  %s\n", name.c_str(),
                      figureOrNone(figures.integrated, "LUFS", "- (under 0.4 s)").c_str(),
                      rangeText(figures.range).c_str(),
                      figureOrNone(figures.maxShortTerm, "LUFS", "- (under 3 s)").c_str(),
                      formatDecibels(toDecibels(figures.samplePeak), "dBFS").c_str(),
                      formatDecibels(toDecibels(figures.truePeak), "dBTP").c_str());
        table += line;
    }
    return table;
}

std::string clipText(const LoudnessFigures& figures) {
    if (figures.overs > 0) return std::to_string(figures.overs) + " samples above 0 dBFS";
    // Checked only when no sample is over full scale, so the two clip kinds are never reported
    // together.
    if (figures.overOnlyBetweenSamples())
        return "true peak above 0 dBTP between samples, no sample above 0 dBFS";
    return "none";
}

std::string measureLine(const std::string& path, const LoudnessFigures& figures, double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    std::string line = path + "  " + figureOrNone(figures.integrated, "LUFS", "- LUFS (under 0.4 s)") +
                       ", range " + rangeText(figures.range) + ", max short-term " +
                       figureOrNone(figures.maxShortTerm, "LUFS", "- (under 3 s)") + ", peak " +
                       formatDecibels(toDecibels(figures.samplePeak), "dBFS") + ", true peak " +
                       formatDecibels(toDecibels(figures.truePeak), "dBTP") + ", " + text;
    // The clip and non-finite notes are appended only when there is something to report.
    if (figures.overs > 0 || figures.overOnlyBetweenSamples()) line += ", " + clipText(figures);
    if (figures.nonFinite > 0)
        line += ", " + std::to_string(figures.nonFinite) + " non-finite samples read as 0";
    return line;
}

const char* const kMeasureCsvHeading = "file,integrated_lufs,range_lu,max_short_term_lufs,sample_peak_dbfs,"
                                       "true_peak_dbtp,samples_above_full_scale,non_finite_samples,seconds";

std::string measureCsvRow(const std::string& path, const LoudnessFigures& figures, double seconds) {
    char text[32];
    // Seconds get three decimals in CSV, against two on the text line.
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return csvText(path) + "," + csvNumber(figures.integrated) + "," + csvNumber(figures.range) + "," +
           csvNumber(figures.maxShortTerm) + "," + csvNumber(toDecibels(figures.samplePeak)) + "," +
           csvNumber(toDecibels(figures.truePeak)) + "," + std::to_string(figures.overs) + "," +
           std::to_string(figures.nonFinite) + "," + text;
}

bool measureFile(const std::string& path, LoudnessFigures& figures, double& seconds, ToolError& error) {
    SoundFileReader reader;
    if (!reader.open(path, "input", error)) return false;
    // Files with more than 64 channels are refused before any analyser is made for them.
    if (reader.channels() > 64)
        return error.set(kExitInput, "input '" + path + "' has " + std::to_string(reader.channels()) +
                                         " channels; at most 64 are measured");
    SignalAnalyser analyser(reader.sampleRate(), reader.channels());
    // The analyser may decline a rate or channel layout; the message names the rate so the cause
    // is visible.
    if (!analyser.measuresLoudness())
        return error.set(kExitInput, "input '" + path + "' (" + std::to_string(reader.sampleRate()) +
                                         " Hz) cannot be measured: the loudness meter refuses its layout");
    constexpr int64_t kBlock = 4096;
    std::vector<float> block(static_cast<size_t>(kBlock) * static_cast<size_t>(reader.channels()));
    for (;;) {
        const int64_t frames = reader.read(block.data(), kBlock, error);
        if (frames < 0) return false;
        if (frames == 0) break;
        analyser.addInterleaved(block.data(), frames);
    }
    figures = analyser.figures();
    // Duration comes from the frames the analyser counted: 96000 frames at 48000 Hz gives 2.00 s.
    seconds = static_cast<double>(figures.frames) / reader.sampleRate();
    return true;
}

bool runMeasure(const std::vector<std::string>& files, bool csv, ToolError& error) {
    if (csv) std::printf("%s\n", kMeasureCsvHeading);
    size_t failed = 0;
    for (const std::string& file : files) {
        LoudnessFigures figures;
        double seconds = 0;
        ToolError fileError;
        if (!measureFile(file, figures, seconds, fileError)) {
            // With a single file, its own error becomes the command's, keeping its specific exit
            // status.
            if (files.size() == 1) {
                error = fileError;
                return false;
            }
            // Standard output is flushed first so that, on a shared terminal, the error appears
            // after the lines already printed.
            std::fflush(stdout);
            std::fprintf(stderr, "velmoranmc: %s\n", fileError.message.c_str());
            ++failed;
            continue;
        }
        const std::string line =
            csv ? measureCsvRow(file, figures, seconds) : measureLine(file, figures, seconds);
        std::printf("%s\n", line.c_str());
        // Flushed after each file so that results appear as each file finishes, even when output
        // is piped.
        std::fflush(stdout);
    }
    // Any failure among several files ends with kExitFailure and a count, such as "1 of 3 files
    // not measured".
    if (failed > 0)
        return error.set(kExitFailure, std::to_string(failed) + " of " + std::to_string(files.size()) +
                                           " files not measured");
    return true;
}

} // namespace velmoranmc
