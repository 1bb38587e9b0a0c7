/*
 * Checks TQPlainRange conversions both ways between the normalised 0..1 range and plain values. A
 * linear range and a decibel scale with a floor are tested, with clamping of out-of-range,
 * infinite and NaN input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/effect/TQPlainRange.h"

namespace {

TQPlainRange linear(double minimum, double maximum) {
    TQPlainRange range;
    range.minimum = minimum;
    range.maximum = maximum;
    return range;
}

// A decibel range runs from the floor up to 0 dB at full level.
TQPlainRange decibels(double floor) {
    TQPlainRange range;
    range.scale = TQPlainRange::Scale::kDecibels;
    range.minimum = floor;
    range.maximum = 0.0;
    return range;
}

} // namespace

TEST(PlainRange, ConvertsBothWaysAndClampsWhatIsOutside) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        TQPlainRange range;
        double normalised;
        double plain;
    };
    // Linear: plain = min + n × (max − min), so 20 + 0.5 × 646 = 343. Decibels: 0.1 gives 20 ×
    // log10(0.1) = −20 dB, and anything whose level falls below the floor reads as the floor. NaN
    // gives the minimum.
    const Case toPlain[] = {
        {"percent, bottom", linear(0, 100), 0.0, 0.0},
        {"percent, middle", linear(0, 100), 0.25, 25.0},
        {"hertz, middle", linear(20, 666), 0.5, 343.0},
        {"hertz, above the range", linear(20, 666), 3.0, 666.0},
        {"hertz, NaN", linear(20, 666), nan, 20.0},
        {"decibels, full level", decibels(-120), 1.0, 0.0},
        {"decibels, a tenth", decibels(-120), 0.1, -20.0},
        {"decibels, silence reads as the floor", decibels(-120), 0.0, -120.0},
        {"decibels, below the floor", decibels(-120), 1e-9, -120.0},
    };
    for (const Case& c : toPlain) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.range.toPlain(c.normalised), c.plain, 1e-9);
    }
    // Reverse direction: −20 dB maps back to 0.1. The floor and below map to 0, levels above 0 dB
    // to 1, and NaN to 0.
    const Case toNormalised[] = {
        {"percent", linear(0, 100), 0.75, 75.0},
        {"percent, below", linear(0, 100), 0.0, -3.0},
        {"percent, infinite", linear(0, 100), 1.0, inf},
        {"percent, NaN", linear(0, 100), 0.0, nan},
        {"hertz", linear(20, 666), 0.5, 343.0},
        {"decibels, -20 dB", decibels(-120), 0.1, -20.0},
        {"decibels, the floor is silence", decibels(-120), 0.0, -120.0},
        {"decibels, below the floor", decibels(-120), 0.0, -400.0},
        {"decibels, above full level", decibels(-120), 1.0, 6.0},
    };
    for (const Case& c : toNormalised) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.range.toNormalised(c.plain), c.normalised, 1e-12);
    }
}
