#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

// Points (1/72 inch) with the origin at the top left; the images hold two pixels per point.
namespace VelmoranMC::PanelArt {

constexpr double kPi = std::numbers::pi;
constexpr double kPixelsPerPoint = 2.0;
constexpr double kPanelCentreX = 512.0;

struct Point {
    double x = 0.0;
    double y = 0.0;
};

struct Rect {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    double width() const { return right - left; }
    double height() const { return bottom - top; }
    bool intersects(const Rect& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    static Rect centred(Point centre, double width, double height) {
        return {centre.x - width / 2, centre.y - height / 2, centre.x + width / 2, centre.y + height / 2};
    }
};

inline double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}
inline double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

// A direction given clockwise from twelve o'clock, as knob scales are read.
inline Point onDial(Point centre, double radius, double clockwiseDegrees) {
    const double a = radians(clockwiseDegrees);
    return {centre.x + radius * std::sin(a), centre.y - radius * std::cos(a)};
}

} // namespace VelmoranMC::PanelArt
