/*
 * Builds a test signal from two summed sines sampled at 48 kHz and scales it by the level and an
 * envelope.
 */
#include "common/TestSignal.h"

#include <cmath>

std::vector<float> testSignal(size_t frames, int seed, float level) {
    std::vector<float> signal(frames);
    // Seed 0 gives 110 Hz and 1375 Hz; seed 1 gives 220 Hz and 1586 Hz.
    const double f1 = 110.0 * (1 + seed), f2 = 1375.0 + 211.0 * seed;
    for (size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / 48000.0;
        // With 3000 frames, samples 1001 to 1499 get full gain and all others get 0.3.
        const double envelope = (n > frames / 3 && n < frames / 2) ? 1.0 : 0.3;
        signal[n] =
            static_cast<float>(static_cast<double>(level) * envelope *
                               (0.7 * std::sin(2 * M_PI * f1 * t) + 0.3 * std::sin(2 * M_PI * f2 * t)));
    }
    return signal;
}
