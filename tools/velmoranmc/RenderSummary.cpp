#include <cmath>
#include <cstdio>

#include "tools/velmoranmc/RenderCommand.h"
#include "tools/velmoranmc/SignalAnalyser.h"

namespace velmoranmc {

std::string formatDecibels(double value, const char* unit) {
    char text[48];
    if (std::isinf(value) && value < 0)
        std::snprintf(text, sizeof text, "-inf %s", unit);
    else
        std::snprintf(text, sizeof text, value >= 0.05 ? "+%.1f %s" : "%.1f %s", value, unit);
    return text;
}

namespace {

std::string loudnessText(const std::optional<double>& loudness) {
    return loudness ? formatDecibels(*loudness, "LUFS") : std::string("- (under 0.4 s)");
}

} // namespace

void printRenderSummary(std::FILE* to, const RenderRequest& request, const RenderOutcome& outcome) {
    std::fprintf(to, "velmoranmc: rendered '%s' to '%s'\n", request.input.c_str(), request.output.c_str());
    std::fprintf(to, "  input     %u channel(s), %d Hz, %.2f s, %s\n", outcome.inputChannels,
                 outcome.sampleRate, static_cast<double>(outcome.frames) / outcome.sampleRate,
                 outcome.inputFormat.c_str());
    std::fprintf(to, "  output    %u channel(s), %s\n", outcome.outputChannels, outcome.outputFormat.c_str());
    if (request.keyFile) std::fprintf(to, "  key       '%s'\n", request.keyFile->c_str());
    std::fprintf(to, "  settings  %s\n", outcome.settings.c_str());
    if (request.verbosity == Verbosity::Verbose) {
        std::fprintf(to, "  component '%s'\n", outcome.componentPath.c_str());
        const double audioSeconds = static_cast<double>(outcome.frames) / outcome.sampleRate;
        std::fprintf(to, "  speed     %.2f s for %.2f s of audio (%.0fx real time)\n", outcome.seconds,
                     audioSeconds, outcome.seconds > 0 ? audioSeconds / outcome.seconds : 0.0);
    }
    std::fprintf(to, "  %-8s  %-12s  %s\n", "", "peak", "loudness");
    std::fprintf(to, "  %-8s  %-12s  %s\n", "in",
                 formatDecibels(toDecibels(outcome.inputPeak), "dBFS").c_str(),
                 loudnessText(outcome.inputLoudness).c_str());
    std::fprintf(to, "  %-8s  %-12s  %s\n", "out",
                 formatDecibels(toDecibels(outcome.outputPeak), "dBFS").c_str(),
                 loudnessText(outcome.outputLoudness).c_str());
    for (const MeterResult& meter : outcome.meters)
        std::fprintf(to, "  %-24s %s\n", meter.label.c_str(), meter.text.c_str());
    std::fprintf(
        to, "  clipped samples (above 0 dBFS): in %lld, out %lld%s\n",
        static_cast<long long>(outcome.inputOvers), static_cast<long long>(outcome.outputOvers),
        outcome.outputOvers > 0 && outcome.outputClipsAtFullScale ? " (held at full scale in the file)" : "");
    if (outcome.inputNonFinite > 0)
        std::fprintf(to, "  non-finite samples (NaN, infinity): in %lld, measured and processed as 0\n",
                     static_cast<long long>(outcome.inputNonFinite));
    std::fprintf(to, "  loudness: K-weighted, gated integrated loudness (LUFS)\n");
    if (request.saveStateFile) std::fprintf(to, "  state saved to '%s'\n", request.saveStateFile->c_str());
    if (request.plotFile) std::fprintf(to, "  plot drawn to '%s'\n", request.plotFile->c_str());
    std::fflush(to);
}

std::string batchLine(const RenderRequest& request, const RenderOutcome& outcome) {
    std::string line = request.input + " -> " + request.output + "  peak " +
                       formatDecibels(toDecibels(outcome.outputPeak), "dBFS") + ", " +
                       loudnessText(outcome.outputLoudness);
    for (const MeterResult& meter : outcome.meters)
        line += ", " + meter.brief;
    if (outcome.outputOvers > 0) line += ", " + std::to_string(outcome.outputOvers) + " samples above 0 dBFS";
    if (outcome.inputNonFinite > 0)
        line += ", " + std::to_string(outcome.inputNonFinite) + " non-finite input samples read as 0";
    return line;
}

} // namespace velmoranmc
