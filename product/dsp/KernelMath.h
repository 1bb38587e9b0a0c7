#pragma once

#include <bit>
#include <cstdint>

// Small float helpers of the kernel. The clamps are written so that a NaN operand yields the
// bound: one bad sample must not leave a NaN in a state. For ordinary numbers they are the usual
// min and max.
namespace VelmoranMC::Kernel {

inline float magnitude(float x) {
    return std::bit_cast<float>(std::bit_cast<uint32_t>(x) & 0x7FFFFFFFu);
}

inline float atLeast(float x, float lo) {
    return x > lo ? x : lo;
}

inline float atMost(float x, float hi) {
    return x < hi ? x : hi;
}

inline float clampTo(float x, float lo, float hi) {
    return atMost(atLeast(x, lo), hi);
}

inline bool isFiniteValue(float x) {
    return (std::bit_cast<uint32_t>(x) & 0x7F800000u) != 0x7F800000u;
}

// Far beyond any level a state reaches with audio in the normal range (+120 dB over full scale).
constexpr float kStateLimit = 1e6f;

// States are stored through this at the end of every sub-block: a state that was driven to an
// absurd value or to NaN restarts from its resting value instead of ringing out for minutes.
inline float finiteOr(float x, float rest) {
    return magnitude(x) <= kStateLimit ? x : rest;
}

} // namespace VelmoranMC::Kernel
