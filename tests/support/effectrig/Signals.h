#pragma once

#include <cstdint>
#include <vector>

// Test signals, one channel each.
namespace VelmoranMC::Testing {

std::vector<float> sine(double frequency, double amplitude, double sampleRate, int32_t frames,
                        double phase = 0.0);
// Uniform noise in [-amplitude, amplitude], reproducible from the seed.
std::vector<float> noise(double amplitude, int32_t frames, uint32_t seed);
std::vector<float> silence(int32_t frames);

double peak(const std::vector<float>& x, int32_t from = 0);
double rms(const std::vector<float>& x, int32_t from = 0);
bool allFinite(const std::vector<float>& x);

} // namespace VelmoranMC::Testing
