#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/velmoranmc/SignalAnalyser.h"
#include "tools/velmoranmc/ToolError.h"

namespace velmoranmc {

// "+1.5 dBTP", "-14.2 LUFS", "-inf dBFS".
std::string formatDecibels(double value, const char* unit);

// The loudness and peak table of the render summary and of `measure`: a heading, then one row
// per named signal ("in", "out"), each line starting with two spaces.
std::string loudnessTable(const std::vector<std::pair<std::string, LoudnessFigures>>& rows);

// The clip words of a batch or measure line: "12 samples above 0 dBFS", "true peak above 0 dBTP
// between samples, no sample above 0 dBFS", or "none".
std::string clipText(const LoudnessFigures& figures);

// One file's figures on one line, and as a CSV row under kMeasureCsvHeading.
std::string measureLine(const std::string& path, const LoudnessFigures& figures, double seconds);
extern const char* const kMeasureCsvHeading;
std::string measureCsvRow(const std::string& path, const LoudnessFigures& figures, double seconds);

// Reads a whole sound file through the analyser. False, with kExitInput, when it cannot be read.
bool measureFile(const std::string& path, LoudnessFigures& figures, double& seconds, ToolError& error);

// `velmoranmc measure FILE... [--csv]`: every file is measured, an unreadable one is reported on
// standard error and the others go on; false (exit status 1, or the first file's error when
// there is only one) when any failed.
bool runMeasure(const std::vector<std::string>& files, bool csv, ToolError& error);

} // namespace velmoranmc
