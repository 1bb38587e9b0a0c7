#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "product/dsp/LaneVector.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

// Small float helpers of the kernel, for a float or a vector of channels. The clamps are written
// so that a NaN operand yields the bound: one bad sample must not leave a NaN in a state. For
// ordinary numbers they are the usual min and max.
namespace VelmoranMC::Kernel {

template <class V> inline V magnitude(V x) {
    return fromBits<V>(bitsOf(x) & 0x7FFFFFFFu);
}

// With SSE the processor's maximum and minimum are exactly these selects (they return the second
// operand unless the first is larger, respectively smaller), in one instruction where the
// compiler would sometimes spend two.
template <class V> inline V atLeast(V x, V lo) {
#if defined(__SSE__)
    if constexpr (std::is_same_v<V, Float4>) return _mm_max_ps(x, lo);
#endif
    return x > lo ? x : lo;
}

template <class V> inline V atMost(V x, V hi) {
#if defined(__SSE__)
    if constexpr (std::is_same_v<V, Float4>) return _mm_min_ps(x, hi);
#endif
    return x < hi ? x : hi;
}

template <class V> inline V clampTo(V x, V lo, V hi) {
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
