#include <gtest/gtest.h>

#include "framework/dsp/TQDSPRampPeriod.h"

namespace {

struct RampCase {
    double sampleRate;
    double seconds;
    int32_t blockSize;
    int32_t period;
};

class RampPeriodTable : public ::testing::TestWithParam<RampCase> {};

TEST_P(RampPeriodTable, ChoosesPeriod) {
    const RampCase& c = GetParam();
    EXPECT_EQ(TQChooseRampPeriod(c.sampleRate, c.seconds, c.blockSize), c.period);
}

INSTANTIATE_TEST_SUITE_P(Cases, RampPeriodTable,
                         ::testing::Values(
                             // J = 2205 above the block: the smallest multiple of 512 not below it.
                             RampCase{44100, 0.05, 512, 2560},
                             // First exact divisor 2048 is already below J: the block itself.
                             RampCase{44100, 0.05, 4096, 4096},
                             // J = 100: 256 and 128 are taken, 64 stops the walk.
                             RampCase{2000, 0.05, 512, 128},
                             // J = 2: 3 is taken but the walk runs out, so J itself.
                             RampCase{40, 0.05, 9, 2},
                             // Prime block, no divisor at all: J = 400.
                             RampCase{8000, 0.05, 509, 400},
                             // No ramp time: one block.
                             RampCase{44100, 0.0, 256, 256},
                             // J equal to the block.
                             RampCase{10240, 0.05, 512, 512},
                             // Block of two with J = 1.
                             RampCase{20, 0.05, 2, 1},
                             // J would overflow 32 bits: the largest multiple of the block that fits.
                             RampCase{1e300, 1.0, 1024, 2147482624}));

// The walk as literally stated, for comparison with the divisor-pair search.
int32_t walkReference(int64_t j, int32_t n) {
    if (j < 1) return n;
    if (j >= n) return static_cast<int32_t>((j + n - 1) / n * n);
    if (n < 3) return static_cast<int32_t>(j);
    int32_t k = n;
    for (int32_t i = 2; i < n; ++i) {
        if (n % i != 0) continue;
        const int32_t d = n / i;
        if (d < j) return k;
        k = d;
    }
    return static_cast<int32_t>(j);
}

TEST(RampPeriod, MatchesTheLiteralWalkForEveryBlockAndLength) {
    for (int32_t n = 1; n <= 400; ++n)
        for (int32_t j = 0; j <= n + 3; ++j)
            ASSERT_EQ(TQChooseRampPeriod(static_cast<double>(j), 1.0, n), walkReference(j, n))
                << "n=" << n << " j=" << j;
}

} // namespace
