/*
 * Converts between normalised values in 0 to 1 and plain values, linearly or as decibels.
 */
#include "framework/effect/TQPlainRange.h"

#include <cmath>

namespace {

double clamp(double value, double low, double high) {
    // Written as a negated comparison so NaN, which fails every comparison, returns low.
    if (!(value >= low)) return low;
    return value > high ? high : value;
}

} // namespace

double TQPlainRange::toPlain(double normalised) const {
    const double x = clamp(normalised, 0.0, 1.0);
    if (scale == Scale::kLinear) return minimum + (maximum - minimum) * x;
    // The normalised level whose decibel value equals minimum; with minimum -60 it is 0.001, and
    // any x at or below it maps to minimum.
    const double floorLevel = std::pow(10.0, minimum / 20.0);
    return x > floorLevel ? clamp(20.0 * std::log10(x), minimum, maximum) : minimum;
}

double TQPlainRange::toNormalised(double plain) const {
    const double p = clamp(plain, minimum, maximum);
    if (scale == Scale::kLinear) return maximum > minimum ? (p - minimum) / (maximum - minimum) : 0.0;
    return p > minimum ? clamp(std::pow(10.0, p / 20.0), 0.0, 1.0) : 0.0;
}
