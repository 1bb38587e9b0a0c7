#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Small numeric rules shared by the controls. Every ratio whose divisor can be zero (one frame,
// one row, one bank) has a defined answer here instead of a division at the call site.
namespace TQEditorHelpers {

inline float clampUnit(double value) {
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

// part / whole, or 0 when there is nothing to divide (a single cell sits at the start).
inline double fractionOf(double part, double whole) {
    return whole > 0.0 ? part / whole : 0.0;
}

// The value step between neighbouring frames of a filmstrip. A one-frame strip has no
// neighbour, so it steps by 0: wheel and keys leave its value alone.
inline float frameStep(int32_t frames) {
    return frames > 1 ? 1.0f / static_cast<float>(frames - 1) : 0.0f;
}

// The height of one frame of a filmstrip image, or `fallback` without an image or frames.
template <typename Bitmap> double frameHeightOf(const Bitmap* bitmap, int32_t frames, double fallback) {
    return bitmap != nullptr && frames > 0 ? bitmap->getHeight() / frames : fallback;
}

// The frame that shows a value: the nearest of `frames`.
inline int32_t frameForValue(double value, int32_t frames) {
    if (frames <= 1) return 0;
    const double clamped = std::clamp(value, 0.0, 1.0);
    return std::clamp(static_cast<int32_t>(std::floor((frames - 1) * clamped + 0.5)), 0, frames - 1);
}

// Filmstrips of more than this many frames step faster on the wheel and the keys.
constexpr int32_t kFineGrainedFrameCount = 32;

} // namespace TQEditorHelpers
