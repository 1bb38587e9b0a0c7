#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tools/velmoranmc/CommandLine.h"
#include "tools/velmoranmc/LoudnessReport.h"
#include "tools/velmoranmc/MeterWatch.h"
#include "tools/velmoranmc/ToolError.h"
#include "tools/velmoranmc/UnitSettings.h"

namespace velmoranmc {

struct RenderRequest {
    std::string input;  // "-": standard input
    std::string output; // "-": standard output
    std::optional<std::string> keyFile;
    std::optional<std::string> saveStateFile;
    std::optional<std::string> componentsFolder;
    std::optional<std::string> format;   // an extension naming the output format
    std::optional<std::string> plotFile; // a PNG of levels and gain reduction over time
    SettingsRequest settings;
    uint32_t blockSize = 512;
    Verbosity verbosity = Verbosity::Normal;
    bool showProgress = true; // on a terminal only, and never when quiet
};

// Many inputs, one set of settings: each lands in `outDir` under its base name.
struct BatchRequest {
    std::vector<std::string> inputs;
    std::string outDir;
    std::string suffix;
    uint32_t jobs = 0; // 0: one per processor
    RenderRequest common;
};

// What one render found.
struct RenderOutcome {
    uint32_t inputChannels = 0, outputChannels = 0;
    int sampleRate = 0;
    int64_t frames = 0;
    std::string inputFormat, outputFormat, settings, componentPath;
    LoudnessFigures input, output; // the output as the file holds it
    bool outputClipsAtFullScale = false;
    std::vector<MeterResult> meters;
    std::vector<std::string> warnings;
    double seconds = 0; // wall-clock time of the render
};

// Renders a file through the unit. Warnings go to standard error unless quiet.
bool renderFile(const RenderRequest& request, RenderOutcome& outcome, ToolError& error);

// The summary of one render (standard output, or standard error when the audio went there).
void printRenderSummary(std::FILE* to, const RenderRequest& request, const RenderOutcome& outcome);
// One line of a batch: "song.wav -> out/song.wav  -9.1 LUFS, -0.3 dBTP, GR 3.2 dB".
std::string batchLine(const RenderRequest& request, const RenderOutcome& outcome);

bool runRender(const RenderRequest& request, ToolError& error);
// False (exit status 1) when any file failed; the others are rendered all the same.
bool runBatch(const BatchRequest& request, ToolError& error);

} // namespace velmoranmc
