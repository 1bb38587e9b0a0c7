#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "product/dsp/ContextView.h"
#include "product/dsp/KernelMath.h"
#include "product/dsp/LaneVector.h"
#include "product/dsp/LatticeSection.h"
#include "product/dsp/PolynomialShaper.h"

// Moving per-channel values between the context fields and the lanes of a form's value type.
namespace VelmoranMC::Kernel {

// Lane k holds valueOf(k) for the first `channels` lanes; the rest stay zero.
template <class V, class ValueOf> inline V perChannel(int channels, ValueOf&& valueOf) {
    V v{};
    const int count = std::min(channels, Lanes<V>::kCount);
    for (int k = 0; k < count; ++k)
        setLane(v, k, valueOf(k));
    return v;
}

// Lane k from words[k], bit for bit; one or two channels in a Float4 take a single load.
template <class V> inline V wordsPerChannel(const uint32_t* words, int channels) {
    if constexpr (std::is_same_v<V, Float4>) {
        if (channels == 2) {
            double pair;
            std::memcpy(&pair, words, sizeof pair);
            return std::bit_cast<Float4>(Double2{pair, 0.0});
        }
        if (channels == 1) {
            float x;
            std::memcpy(&x, words, sizeof x);
            return Float4{x, 0.0f, 0.0f, 0.0f};
        }
    }
    return perChannel<V>(channels, [&](int k) { return std::bit_cast<float>(words[k]); });
}

// Lanes [0, channels) to words[k], bit for bit.
template <class V> inline void storeWordsPerChannel(uint32_t* words, int channels, const V& v) {
    if constexpr (std::is_same_v<V, Float4>) {
        if (channels == 2) {
            const double pair = std::bit_cast<Double2>(v)[0];
            std::memcpy(words, &pair, sizeof pair);
            return;
        }
    }
    for (int k = 0; k < channels; ++k)
        words[k] = std::bit_cast<uint32_t>(lane(v, k));
}

template <class V> inline V staticPerChannel(const ContextView& view, int base, int channels) {
    return wordsPerChannel<V>(view.staticWords() + base, channels);
}

template <class V> inline V outputPerChannel(const ContextView& view, int base, int channels) {
    return wordsPerChannel<V>(view.outputWords() + base, channels);
}

// Writes lane k to output base + k; a lane that left the sane range stores `rest` instead.
template <class V>
inline void storeOutputs(ContextView& view, int base, int channels, const V& v, float rest) {
    if constexpr (Lanes<V>::kCount > 1) {
        storeWordsPerChannel(view.outputWords() + base, channels,
                             magnitude(v) <= kStateLimit ? v : broadcast<V>(rest));
    } else {
        view.setOutput(base, finiteOr(v, rest));
    }
}

// A per-channel section: component j of channel k at base + j x C + k.
template <class V>
inline void loadSection(const ContextView& view, int base, int channels, FirstOrderLattice<V>& section) {
    section.v0 = staticPerChannel<V>(view, base, channels);
    section.v1 = staticPerChannel<V>(view, base + channels, channels);
    section.k1 = staticPerChannel<V>(view, base + 2 * channels, channels);
}

template <class V>
inline void loadSection(const ContextView& view, int base, int channels, SecondOrderLattice<V>& section) {
    section.v0 = staticPerChannel<V>(view, base, channels);
    section.v1 = staticPerChannel<V>(view, base + channels, channels);
    section.k1 = staticPerChannel<V>(view, base + 2 * channels, channels);
    section.v2 = staticPerChannel<V>(view, base + 3 * channels, channels);
    section.k2 = staticPerChannel<V>(view, base + 4 * channels, channels);
}

// A shaper every channel shares: c1, c2, c3, lo, hi at consecutive words.
template <class V> inline PolynomialShaper<V> sharedShaper(const ContextView& view, int base) {
    return {broadcast<V>(view.constant(base)), broadcast<V>(view.constant(base + 1)),
            broadcast<V>(view.constant(base + 2)), broadcast<V>(view.constant(base + 3)),
            broadcast<V>(view.constant(base + 4))};
}

} // namespace VelmoranMC::Kernel
