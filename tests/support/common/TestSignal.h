#pragma once

#include <cstddef>
#include <vector>

// Two tones at 48 kHz, quiet with a loud burst from a third to half of the way in (the burst
// drives the detectors hard); different per seed.
std::vector<float> testSignal(size_t frames, int seed, float level = 0.5f);
