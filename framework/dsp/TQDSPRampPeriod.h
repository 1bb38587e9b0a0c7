#pragma once

#include <cstdint>

// Samples per ramp segment for ramps of about `seconds` at `sampleRate`, processed in blocks of
// `blockSize`: a multiple of the block for long ramps, an exact divisor of the block for short ones
// (so segment boundaries fall on block boundaries), the plain length when no divisor fits.
int32_t TQChooseRampPeriod(double sampleRate, double seconds, int32_t blockSize);
