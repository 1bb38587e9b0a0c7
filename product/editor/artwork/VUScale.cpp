#include "product/editor/artwork/VUScale.h"

#include <cmath>
#include <numbers>

namespace VelmoranMC::PanelArt {

double settledNeedlePosition(double level) {
    // The input is |A sin| with A = level * pi/2; below the floor the floor counts instead. Its mean
    // over a quarter period: (2/pi) (floor * phi0 + A cos phi0), phi0 where A sin phi0 = floor.
    const double peak = level * std::numbers::pi / 2;
    if (peak <= kNeedleFloor) return kNeedleFloor;
    const double phi0 = std::asin(kNeedleFloor / peak);
    return 2 / std::numbers::pi * (kNeedleFloor * phi0 + peak * std::cos(phi0));
}

double settledNeedlePositionForVU(double vu) {
    return settledNeedlePosition(std::pow(10.0, vu / 20));
}

std::vector<VUMark> vuMarks() {
    return {
        {-20, "20", false}, {-10, "10", false}, {-7, "7", false}, {-5, "5", false}, {-4, "", false},
        {-3, "3", false},   {-2, "2", false},   {-1, "1", false}, {0, "0", false},  {0.5, "", true},
        {1, "1", true},     {1.5, "", true},    {2, "2", true},   {2.5, "", true},  {3, "3", true},
    };
}

} // namespace VelmoranMC::PanelArt
