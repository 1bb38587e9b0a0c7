#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/velmoranmc/ToolError.h"
#include "tools/velmoranmc/UnitSettings.h"

namespace velmoranmc {

struct CurveRequest {
    std::string output; // the PNG
    std::optional<std::string> componentsFolder;
    SettingsRequest settings;
    double sampleRate = 48000;
    bool csv = false; // the table on standard output as well
};

// One input level of the static curve: the output's sine peak level and each stage's gain
// reduction, per channel, once settled.
struct CurvePoint {
    double inputLevel = 0;   // dBFS, sine peak
    double outputLevel[2]{}; // dBFS, sine peak from the RMS
    double opticalGR[2]{};   // dB, 0 for none
    double discreteGR[2]{};  // dB
    double seconds = 0;      // rendered at this level before the measurement ended
    bool settled = false;    // it had stopped moving before the longest time
};

struct CurveMeasurement {
    std::string settings; // the description of the settings, for the title
    double sampleRate = 0;
    std::vector<CurvePoint> points;
};

// Renders a 1 kHz sine into a stereo instance, -60 to +6 dBFS in 1 dB steps, each step going on
// from the state the one before left.
bool measureCurve(const CurveRequest& request, CurveMeasurement& out, ToolError& error);
// input_dbfs,output_dbfs_1,... with one row per step.
std::string curveCSV(const CurveMeasurement& measurement);
bool writeCurvePlot(const std::string& path, const CurveMeasurement& measurement, ToolError& error);

// Measures, writes the plot and, with csv, prints the table.
bool runCurve(const CurveRequest& request, ToolError& error);

} // namespace velmoranmc
