#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Reduces an image of 4-byte pixels (width x height, both divisible by factor) by a whole factor:
// each byte of the result is the rounded mean of its block's bytes, so premultiplied pixels keep
// the colour of transparent edges. The panel's images are drawn this way both when they are made
// and when an editor shows them below their resolution.
inline void reduceByBlockMeans(const uint8_t* in, size_t inStride, int32_t width, int32_t height,
                               int32_t factor, uint8_t* out, size_t outStride) {
    if (factor < 1 || width < factor || height < factor) return;
    const auto cells = static_cast<uint32_t>(factor * factor);
    const int32_t outWidth = width / factor;
    std::vector<uint32_t> sums(static_cast<size_t>(outWidth) * 4);
    for (int32_t y = 0; y < height / factor; ++y) {
        // Whole rows at a time: the sums of each block's bytes, then their rounded means.
        std::fill(sums.begin(), sums.end(), 0u);
        for (int32_t dy = 0; dy < factor; ++dy) {
            const uint8_t* row = in + static_cast<size_t>(y * factor + dy) * inStride;
            for (int32_t x = 0; x < outWidth; ++x)
                for (int32_t dx = 0; dx < factor; ++dx)
                    for (size_t channel = 0; channel < 4; ++channel)
                        sums[static_cast<size_t>(x) * 4 + channel] +=
                            row[static_cast<size_t>(x * factor + dx) * 4 + channel];
        }
        uint8_t* target = out + static_cast<size_t>(y) * outStride;
        for (size_t i = 0; i < sums.size(); ++i)
            target[i] = static_cast<uint8_t>((sums[i] + cells / 2) / cells);
    }
}
