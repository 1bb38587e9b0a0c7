#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ArtworkExpectations.h"
#include "PngImage.h"
#include "product/dsp/MeterStage.h"
#include "product/editor/artwork/ArtGeometry.h"
#include "product/editor/artwork/PanelLayout.h"
#include "product/editor/artwork/VUScale.h"

using namespace VelmoranMC::PanelArt;

namespace {

constexpr double kSampleRate = 48000.0;

// The kernel's needle, fed a 1 kHz sine whose rectified average is `level` (1.0 = 0 VU), as the meter
// scaling makes of a sine at that level relative to the reference; the position averaged once settled.
double settledPositionOfTheKernelsNeedle(double level) {
    VelmoranMC::Kernel::Needle needle;
    needle.floor = 0.072f;
    needle.endStop = 1.485f;
    needle.step = static_cast<float>(2 * std::sin(6.562771873173375 / kSampleRate));
    needle.damping = 1.6014972f;
    const double peak = level * std::numbers::pi / 2;
    const int settle = static_cast<int>(6 * kSampleRate);
    const int average = static_cast<int>(kSampleRate);
    double sum = 0;
    for (int n = 0; n < settle + average; ++n) {
        needle.process(static_cast<float>(peak * std::sin(2 * std::numbers::pi * 1000.0 * n / kSampleRate)));
        if (n >= settle) sum += static_cast<double>(needle.position);
    }
    return sum / average;
}

double frameOf(double position) {
    return position / kNeedleEndStop * (kVUFrames - 1);
}

const Point kPivot{kPivotX, kPivotY};

} // namespace

TEST(VUScale, MarksSitWhereTheKernelsNeedleSettlesForTheirLevel) {
    for (const VUMark& mark : vuMarks()) {
        SCOPED_TRACE(mark.vu);
        const double printed = frameOf(settledNeedlePositionForVU(mark.vu));
        const double needle = frameOf(settledPositionOfTheKernelsNeedle(std::pow(10.0, mark.vu / 20)));
        EXPECT_NEAR(printed, needle, 0.25);
        // Within a frame of the plain average-rectified reading as well: the floor only matters low down.
        EXPECT_NEAR(printed, frameOf(std::pow(10.0, mark.vu / 20)), 1.0);
    }
    // No signal: the needle rests at its floor, below the -20 mark.
    EXPECT_NEAR(frameOf(settledPositionOfTheKernelsNeedle(0.0)), frameOf(0.072), 0.05);
    EXPECT_LT(frameOf(0.072), frameOf(settledNeedlePositionForVU(-20)));
}

TEST(VUScale, TheFacePrintsEachMarkAtItsAngle) {
    const PngImage meter(artworkPath("MeterVU.png"));
    const ImageSpec& shape = imageSpec("MeterVU.png");
    for (const VUMark& mark : vuMarks()) {
        SCOPED_TRACE(mark.vu);
        const double angle = sweepDegrees(sweepFraction(settledNeedlePositionForVU(mark.vu)));
        // The last frame keeps the needle away from the low marks; the first from the high ones.
        const int frame = mark.vu < -3 ? kVUFrames - 1 : 0;
        const Point onTick = onDial(kPivot, kScaleRadius + 4, angle);
        const Point beside = onDial(kPivot, kScaleRadius + 4, angle + 1.1);
        const double ink = meter.at(onTick.x, onTick.y, frame, shape.height).luminance();
        const double card = meter.at(beside.x, beside.y, frame, shape.height).luminance();
        EXPECT_LT(ink, card - 0.25);
    }
}

TEST(VUScale, FrameFShowsTheNeedleAtFOverNinetyOfTheSweep) {
    const PngImage meter(artworkPath("MeterVU.png"));
    const ImageSpec& shape = imageSpec("MeterVU.png");
    for (int frame = 0; frame < kVUFrames; frame += 5) {
        const double expected = sweepDegrees(frame / 90.0);
        double darkest = 2.0;
        double found = 0.0;
        for (int tenth = -600; tenth <= 600; ++tenth) {
            const Point p = onDial(kPivot, 80, tenth / 10.0);
            const double luminance = meter.at(p.x, p.y, frame, shape.height).luminance();
            if (luminance < darkest) {
                darkest = luminance;
                found = tenth / 10.0;
            }
        }
        EXPECT_NEAR(found, expected, 0.6) << "frame " << frame;
    }
}
