/*
 * Moves audio between host channel buffers and the interleaved dry and keyIn work buffers, zeroing
 * non-finite samples on the way in, tests dry for clipping, and copies dry back out. Every
 * function uses the same frame-major layout: sample k of frame n sits at n * channels + k.
 */
#include "product/dsp/BlockIO.h"

#include <bit>
#include <cstring>

#include "product/dsp/KernelMath.h"
#include "product/dsp/LaneVector.h"

namespace VelmoranMC::Kernel {

namespace {

// A NaN or infinite sample reads as 0: nothing non-finite enters the stages (the bypass path
// included). Finite samples pass bit for bit. Done on the bits, so that the compiler keeps it
// whatever its floating-point options, and vectorises it.
inline float finiteOrZero(float sample) {
    uint32_t bits;
    std::memcpy(&bits, &sample, sizeof bits);
    constexpr uint32_t kExponent = 0x7F800000u;
    // All eight exponent bits set means NaN or infinity; the mask is then zero and the sample
    // becomes +0.0, otherwise all ones and the bits pass unchanged.
    bits &= (bits & kExponent) == kExponent ? 0u : ~0u;
    std::memcpy(&sample, &bits, sizeof sample);
    return sample;
}

// The same on four samples.
inline Float4 finiteOrZero(Float4 samples) {
    constexpr uint32_t kExponent = 0x7F800000u;
    const Uint4 bits = bitsOf(samples);
    // The lane-wise compare gives all-ones or zero per lane; inverting it keeps only the finite
    // lanes.
    return fromBits<Float4>(bits & ~std::bit_cast<Uint4>((bits & kExponent) == kExponent));
}

Float4 loadFour(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void storeFour(float* p, Float4 v) {
    std::memcpy(p, &v, sizeof v);
}

void interleave(const float* source, float* destination, int32_t channels, int32_t frames) {
    // A missing channel writes 0.0 into each of its interleaved slots, as silence.
    if (!source) {
        for (int32_t n = 0; n < frames; ++n)
            destination[n * channels] = 0.0f;
        return;
    }
    int32_t n = 0;
    // With one channel the destination is contiguous, so four samples move per step; the tail and
    // wider layouts go one sample at a time.
    if (channels == 1) {
        for (; n + 4 <= frames; n += 4)
            storeFour(destination + n, finiteOrZero(loadFour(source + n)));
    }
    for (; n < frames; ++n)
        destination[n * channels] = finiteOrZero(source[n]);
}

// Two channels in one pass, four frames at a time.
void interleavePair(const float* __restrict left, const float* __restrict right,
                    float* __restrict destination, int32_t frames) {
    int32_t n = 0;
    for (; n + 4 <= frames; n += 4) {
        const Float4 l = finiteOrZero(loadFour(left + n));
        const Float4 r = finiteOrZero(loadFour(right + n));
        // Indices 0 to 3 pick from l and 4 to 7 from r: this store gets l0 r0 l1 r1, the next l2
        // r2 l3 r3.
        storeFour(destination + 2 * n, __builtin_shufflevector(l, r, 0, 4, 1, 5));
        storeFour(destination + 2 * n + 4, __builtin_shufflevector(l, r, 2, 6, 3, 7));
    }
    for (; n < frames; ++n) {
        destination[2 * n] = finiteOrZero(left[n]);
        destination[2 * n + 1] = finiteOrZero(right[n]);
    }
}

} // namespace

void gatherInputs(const float* const* inputs, int32_t channels, int32_t frames, const WorkBuffers& buffers) {
    // The pair path needs all four pointers because interleavePair does not check for null; any
    // missing one falls back to interleave, which fills silence.
    if (channels == 2 && inputs[0] && inputs[1] && inputs[2] && inputs[3]) {
        interleavePair(inputs[0], inputs[1], buffers.dry->data, frames);
        interleavePair(inputs[2], inputs[3], buffers.keyIn->data, frames);
        return;
    }
    for (int32_t k = 0; k < channels; ++k) {
        interleave(inputs[k], buffers.dry->data + k, channels, frames);
        interleave(inputs[channels + k], buffers.keyIn->data + k, channels, frames);
    }
}

void testClip(ContextView& view, int32_t channels, int32_t frames, const WorkBuffers& buffers) {
    const float* dry = buffers.dry->data;
    const int32_t count = channels * frames;
    bool clipped = false;
    for (int32_t i = 0; i < count; ++i)
        clipped |= magnitude(dry[i]) > 1.0f;
    if (clipped) view.setOutputInt(Layout::kOutClipFlag, 1);
}

void scatterOutputs(float* const* outputs, int32_t channels, int32_t frames, const WorkBuffers& buffers) {
    const float* dry = buffers.dry->data;
    for (int32_t k = 0; k < channels; ++k) {
        float* out = outputs[k];
        if (!out) continue;
        for (int32_t n = 0; n < frames; ++n)
            out[n] = dry[n * channels + k];
    }
}

} // namespace VelmoranMC::Kernel
