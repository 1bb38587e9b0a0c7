#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/velmoranmc/ToolError.h"
#include "tools/velmoranmc/UnitSettings.h"

namespace velmoranmc {

struct AliasingRequest {
    std::string output; // the PNG
    std::optional<std::string> componentsFolder;
    SettingsRequest settings;
    double sampleRate = 44100;
    std::vector<double> tones; // Hz; empty: 1 kHz to 19 kHz in 2 kHz steps
    double level = -1.0;       // dBFS, sine peak
    bool csv = false;
};

// One tone through the unit, each part of the audio band's power (20 Hz to 20 kHz) against the
// tone's: its harmonics below the Nyquist frequency; its harmonics above it, folded back into the
// band (the aliasing); and everything else (noise, and sidebands of the gain's own movement).
struct AliasingPoint {
    double frequency = 0;      // Hz, the tone as played (on the analysis grid)
    double harmonic = 0;       // dBc
    double folded = 0;         // dBc
    double worst = 0;          // dBc, the largest folded component
    double worstFrequency = 0; // Hz
    double other = 0;          // dBc
};

struct AliasingMeasurement {
    std::string settings;
    double sampleRate = 0;
    double level = 0;
    std::vector<AliasingPoint> points;
};

// Plays each tone on both channels until the unit settles, then analyses one window of channel 1.
bool measureAliasing(const AliasingRequest& request, AliasingMeasurement& out, ToolError& error);
// "1000,1.5,3,7" style: tones in Hz (a "k" suffix for kHz); false with a message otherwise.
bool parseTones(const std::string& text, std::vector<double>& out, std::string& message);
std::string aliasingTable(const AliasingMeasurement& measurement, bool csv);
bool writeAliasingPlot(const std::string& path, const AliasingMeasurement& measurement, ToolError& error);
bool runAliasing(const AliasingRequest& request, ToolError& error);

} // namespace velmoranmc
