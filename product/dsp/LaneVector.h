#pragma once

#include <bit>
#include <cstdint>

// The value types of the channel-count forms: one channel in a float, two in a 4-lane vector,
// three to eight in an 8-lane vector. Every channel lives in a lane of its own and each lane
// computes exactly what the float computes for a single channel; unused lanes carry zeros.
// Vector types are the compiler's generic vectors, so they map to whatever SIMD unit exists.
namespace VelmoranMC::Kernel {

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));
using Uint4 = uint32_t __attribute__((vector_size(16)));
using Float8 = float __attribute__((vector_size(32)));
using Int8 = int32_t __attribute__((vector_size(32)));
using Uint8 = uint32_t __attribute__((vector_size(32)));

template <class V> struct Lanes;

template <> struct Lanes<float> {
    static constexpr int kCount = 1;
    using Int = int32_t;
    using Uint = uint32_t;
};

template <> struct Lanes<Float4> {
    static constexpr int kCount = 4;
    using Int = Int4;
    using Uint = Uint4;
};

template <> struct Lanes<Float8> {
    static constexpr int kCount = 8;
    using Int = Int8;
    using Uint = Uint8;
};

template <class V> inline V broadcast(float x) {
    if constexpr (Lanes<V>::kCount == 1) {
        return x;
    } else {
        return V{} + x;
    }
}

template <class V> inline float lane(const V& v, int k) {
    if constexpr (Lanes<V>::kCount == 1) {
        (void)k;
        return v;
    } else {
        return v[k];
    }
}

template <class V> inline void setLane(V& v, int k, float x) {
    if constexpr (Lanes<V>::kCount == 1) {
        (void)k;
        v = x;
    } else {
        v[k] = x;
    }
}

// Conversion towards zero, lane by lane.
template <class V> inline typename Lanes<V>::Int truncateToInt(const V& v) {
    if constexpr (Lanes<V>::kCount == 1) {
        return static_cast<int32_t>(v);
    } else {
        return __builtin_convertvector(v, typename Lanes<V>::Int);
    }
}

template <class V> inline V toFloat(const typename Lanes<V>::Int& v) {
    if constexpr (Lanes<V>::kCount == 1) {
        return static_cast<float>(v);
    } else {
        return __builtin_convertvector(v, V);
    }
}

template <class V> inline typename Lanes<V>::Uint bitsOf(const V& v) {
    return std::bit_cast<typename Lanes<V>::Uint>(v);
}

template <class V> inline V fromBits(const typename Lanes<V>::Uint& bits) {
    return std::bit_cast<V>(bits);
}

} // namespace VelmoranMC::Kernel
