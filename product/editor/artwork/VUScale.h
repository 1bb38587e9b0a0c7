#pragma once

#include <string>
#include <vector>

// Where the VU needle points: the effect's meter value is the needle position over its end stop, and
// frame f of the meter's 91 frames shows f / 90 of the sweep.
namespace VelmoranMC::PanelArt {

constexpr double kNeedleEndStop = 1.485;
constexpr double kNeedleFloor = 0.072;
constexpr int kVUFrames = 91;
// The needle's sweep on the face, clockwise from twelve o'clock about its pivot.
constexpr double kSweepStartDegrees = -47.0;
constexpr double kSweepEndDegrees = 47.0;
// The needle's pivot (hidden below the face) and the scale's radius, in points within one frame.
constexpr double kPivotX = 106.0;
constexpr double kPivotY = 154.0;
constexpr double kScaleRadius = 104.0;

// The position a needle settles at for a steady sine of linear level `level` (1.0 = 0 VU): the needle
// averages its input, the rectified sine scaled to an average of `level`, lifted to the rest floor.
double settledNeedlePosition(double level);
double settledNeedlePositionForVU(double vu);

// Fraction of the sweep (0 to 1) for a needle position.
inline double sweepFraction(double position) {
    return position / kNeedleEndStop;
}
inline double sweepDegrees(double fraction) {
    return kSweepStartDegrees + fraction * (kSweepEndDegrees - kSweepStartDegrees);
}

struct VUMark {
    double vu;         // decibels relative to 0 VU
    std::string label; // empty for an unlabelled tick
    bool red;
};

// The classic scale: -20 to +3 with the red zone above 0.
std::vector<VUMark> vuMarks();

} // namespace VelmoranMC::PanelArt
