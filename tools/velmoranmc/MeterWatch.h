#pragma once

#include <string>
#include <vector>

#include "tools/velmoranmc/ParameterModel.h"
#include "tools/velmoranmc/UnitHost.h"

namespace velmoranmc {

// What a meter watched during a render and the extreme it reached: the highest level of an
// output meter, the lowest reading (largest reduction) of a gain meter.
struct MeterWatch {
    ParameterDescription meter;
    std::string source; // the meter select's text, e.g. "Optical"; empty when unknown
    bool showsLevel = false;
    float extreme = 0;
    bool seen = false;
};

std::vector<MeterWatch> watchMeters(UnitHost& host, const std::vector<ParameterDescription>& parameters);
void observeMeters(UnitHost& host, std::vector<MeterWatch>& meters);

// "VU Meter 1 (Optical)" and "largest gain reduction 3.2 dB" or "highest reading +1.0 VU".
struct MeterResult {
    std::string label;
    std::string text;
    std::string brief; // for one-line reports: "Discrete GR 3.2 dB", "Output max +1.0 VU"
};
std::vector<MeterResult> meterResults(UnitHost& host, const std::vector<MeterWatch>& meters);

} // namespace velmoranmc
