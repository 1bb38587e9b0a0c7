#pragma once

#include <algorithm>

#include "product/dsp/ContextView.h"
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

template <class V> inline V staticPerChannel(const ContextView& view, int base, int channels) {
    return perChannel<V>(channels, [&](int k) { return view.constant(base + k); });
}

template <class V> inline V outputPerChannel(const ContextView& view, int base, int channels) {
    return perChannel<V>(channels, [&](int k) { return view.output(base + k); });
}

// Writes lane k to output base + k; a lane that left the sane range stores `rest` instead.
template <class V>
inline void storeOutputs(ContextView& view, int base, int channels, const V& v, float rest) {
    for (int k = 0; k < channels; ++k)
        view.setOutput(base + k, finiteOr(lane(v, k), rest));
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
