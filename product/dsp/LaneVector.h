#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// The value types of the channel-count forms: one channel in a float, two in a 4-lane vector,
// three to eight in an 8-lane vector. Every channel lives in a lane of its own and each lane
// computes exactly what the float computes for a single channel; unused lanes carry zeros.
// Vector types are the compiler's generic vectors, so they map to whatever SIMD unit exists.
//
// Per-lane select: `mask ? a : b` with a vector mask (a comparison gives all ones in a lane where it
// holds, all zeros elsewhere) takes each lane from a or b on its own. Every branch of the float
// form becomes such a select in the vector forms, and both sides are computed, so each lane still
// gets exactly the float form's result.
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

// x in every lane, copied (adding x to a zero vector would cost an addition and turn -0 into +0).
template <class V> inline V broadcast(float x) {
    if constexpr (Lanes<V>::kCount == 1) {
        return x;
    } else if constexpr (Lanes<V>::kCount == 4) {
        return V{x, x, x, x};
    } else {
        return V{x, x, x, x, x, x, x, x};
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

// The forms for one and two channels also see a Float4 as two halves of H lanes (H = 1 or 2, the
// channel count): where two stages do the same arithmetic they run side by side, one per half.
using Double2 = double __attribute__((vector_size(16)));

// Lanes [0, H) from p; the others 0.
template <int H> inline Float4 loadHalf(const float* p) {
    static_assert(H == 1 || H == 2);
    if constexpr (H == 2) {
        double pair;
        std::memcpy(&pair, p, sizeof pair);
        return std::bit_cast<Float4>(Double2{pair, 0.0});
    } else {
        return Float4{*p, 0.0f, 0.0f, 0.0f};
    }
}

// v with lanes [H, 2H) from p.
template <int H> inline Float4 withUpperHalf(Float4 v, const float* p) {
    if constexpr (H == 2) {
        double pair;
        std::memcpy(&pair, p, sizeof pair);
        Double2 d = std::bit_cast<Double2>(v);
        d[1] = pair;
        return std::bit_cast<Float4>(d);
    } else {
        v[1] = *p;
        return v;
    }
}

// Lanes [0, H) to p.
template <int H> inline void storeHalf(float* p, Float4 v) {
    if constexpr (H == 2) {
        const double pair = std::bit_cast<Double2>(v)[0];
        std::memcpy(p, &pair, sizeof pair);
    } else {
        *p = v[0];
    }
}

// Lanes [H, 2H) to p.
template <int H> inline void storeUpperHalf(float* p, Float4 v) {
    if constexpr (H == 2) {
        const double pair = std::bit_cast<Double2>(v)[1];
        std::memcpy(p, &pair, sizeof pair);
    } else {
        *p = v[1];
    }
}

// The lower half of `lower` followed by the lower half of `upper` (float or integer lanes).
template <int H, class T> inline T joinHalves(T lower, T upper) {
    if constexpr (H == 2) {
        return __builtin_shufflevector(lower, upper, 0, 1, 4, 5);
    } else {
        return __builtin_shufflevector(lower, upper, 0, 4, 2, 3);
    }
}

// The lower half in both halves.
template <int H> inline Float4 lowerHalfTwice(Float4 v) {
    if constexpr (H == 2) {
        return __builtin_shufflevector(v, v, 0, 1, 0, 1);
    } else {
        return __builtin_shufflevector(v, v, 0, 0, 2, 3);
    }
}

// The upper half moved into the lower one (and kept in the upper).
template <int H> inline Float4 upperHalfDown(Float4 v) {
    if constexpr (H == 2) {
        return __builtin_shufflevector(v, v, 2, 3, 2, 3);
    } else {
        return __builtin_shufflevector(v, v, 1, 1, 2, 3);
    }
}

} // namespace VelmoranMC::Kernel
