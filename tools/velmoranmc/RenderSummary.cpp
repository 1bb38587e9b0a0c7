/*
 * Formats the outcome of one render as text. printRenderSummary writes a multi-line report to a
 * stream, and batchLine builds one line per file for batch runs. Both take paths and optional file
 * names from the request, and channel counts, loudness figures, meter results and clip counts from
 * the outcome. printRenderSummary adds the component and speed lines only at verbose level and
 * flushes the stream before returning.
 */
#include <cmath>
#include <cstdio>

#include "tools/velmoranmc/RenderCommand.h"
#include "tools/velmoranmc/SignalAnalyser.h"

namespace velmoranmc {

void printRenderSummary(std::FILE* to, const RenderRequest& request, const RenderOutcome& outcome) {
    std::fprintf(to, "velmoranmc: rendered '%s' to '%s'\n", request.input.c_str(), request.output.c_str());
    // Duration is frames over sample rate, so 96000 frames at 48000 Hz print as 2.00 s.
    std::fprintf(to, "  input     %u channel(s), %d Hz, %.2f s, %s\n", outcome.inputChannels,
                 outcome.sampleRate, static_cast<double>(outcome.frames) / outcome.sampleRate,
                 outcome.inputFormat.c_str());
    std::fprintf(to, "  output    %u channel(s), %s\n", outcome.outputChannels, outcome.outputFormat.c_str());
    if (request.keyFile) std::fprintf(to, "  key       '%s'\n", request.keyFile->c_str());
    std::fprintf(to, "  settings  %s\n", outcome.settings.c_str());
    if (request.verbosity == Verbosity::Verbose) {
        std::fprintf(to, "  component '%s'\n", outcome.componentPath.c_str());
        const double audioSeconds = static_cast<double>(outcome.frames) / outcome.sampleRate;
        // The ratio is audio seconds over processing seconds, so 10 s rendered in 0.5 s prints
        // 20x. A measured time of 0 prints 0x instead of dividing by zero.
        std::fprintf(to, "  speed     %.2f s for %.2f s of audio (%.0fx real time)\n", outcome.seconds,
                     audioSeconds, outcome.seconds > 0 ? audioSeconds / outcome.seconds : 0.0);
    }
    std::fputs(loudnessTable({{"in", outcome.input}, {"out", outcome.output}}).c_str(), to);
    for (const MeterResult& meter : outcome.meters)
        std::fprintf(to, "  %-24s %s\n", meter.label.c_str(), meter.text.c_str());
    // The full-scale note appears only when the output has sample overs and the outcome says its
    // format holds them at full scale.
    std::fprintf(to, "  clipped samples (above 0 dBFS): in %lld, out %lld%s\n",
                 static_cast<long long>(outcome.input.overs), static_cast<long long>(outcome.output.overs),
                 outcome.output.overs > 0 && outcome.outputClipsAtFullScale
                     ? " (held at full scale in the file)"
                     : "");
    // The pairs bind the figures by reference, so the loop reads the outcome's own input and
    // output. It reports a true peak above 0 dBTP only when no single sample exceeds 0 dBFS.
    for (const auto& [name, figures] :
         {std::pair<const char*, const LoudnessFigures&>{"input", outcome.input}, {"output", outcome.output}})
        if (figures.overOnlyBetweenSamples())
            std::fprintf(to, "  the %s's true peak is above 0 dBTP (%s) although no sample is above 0 dBFS\n",
                         name, formatDecibels(toDecibels(figures.truePeak), "dBTP").c_str());
    if (outcome.input.nonFinite > 0)
        std::fprintf(to, "  non-finite samples (NaN, infinity): in %lld, measured and processed as 0\n",
                     static_cast<long long>(outcome.input.nonFinite));
    std::fprintf(to, "  loudness and true peak: libebur128 (gated integrated, range, short-term over 3 s)\n");
    if (request.saveStateFile) std::fprintf(to, "  state saved to '%s'\n", request.saveStateFile->c_str());
    if (request.plotFile) std::fprintf(to, "  plot drawn to '%s'\n", request.plotFile->c_str());
    std::fflush(to);
}

std::string batchLine(const RenderRequest& request, const RenderOutcome& outcome) {
    const LoudnessFigures& out = outcome.output;
    // When the integrated loudness is absent, the line shows "- LUFS (under 0.4 s)" in place of a
    // figure.
    std::string line =
        request.input + " -> " + request.output + "  " +
        (out.integrated ? formatDecibels(*out.integrated, "LUFS") : std::string("- LUFS (under 0.4 s)")) +
        ", " + formatDecibels(toDecibels(out.truePeak), "dBTP");
    for (const MeterResult& meter : outcome.meters)
        line += ", " + meter.brief;
    // Clip text is added for sample overs and also for overs that lie only between samples.
    if (out.overs > 0 || out.overOnlyBetweenSamples()) line += ", " + clipText(out);
    if (outcome.input.nonFinite > 0)
        line += ", " + std::to_string(outcome.input.nonFinite) + " non-finite input samples read as 0";
    return line;
}

} // namespace velmoranmc
