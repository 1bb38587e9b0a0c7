#include <gtest/gtest.h>

#include <cmath>

#include "DSPTestFixture.h"

namespace {

using namespace dsptest;

// The product as the adapter opens it: real parameter table, defaults, attach sequence.
class ProductDefaults : public EffectFixture<VelmoranMCImpl> {};

TEST_F(ProductDefaults, TheStepTableOfTheseTestsIsTheProducts) {
    for (int32_t i = 0; i < kNumParameters; ++i)
        EXPECT_EQ(effect.getParameterSteps(i), tableSteps(i)) << i;
}

TEST_F(ProductDefaults, AttachUploadsTheDefaultSettings) {
    // The time constant of a one-pole coefficient at 48 kHz.
    const auto milliseconds = [](float coefficient) {
        return -1000.0 / (48000.0 * std::log(1.0 - static_cast<double>(coefficient)));
    };
    attach();
    for (int32_t k = 0; k < 2; ++k) {
        EXPECT_NEAR(ramp(24 + k), 9.1716e-05, 1e-8);
        EXPECT_NEAR(ramp(40 + k), 2.306079, 1e-6);
        EXPECT_NEAR(ramp(48 + k), 2.057357, 1e-6);
        EXPECT_NEAR(constant(230 + k), 2.333319, 1e-6);
        EXPECT_NEAR(ramp(64 + k), 0.0089233, 1e-7);
        EXPECT_NEAR(ramp(72 + k), 1.2853885, 1e-6);
        EXPECT_NEAR(ramp(8 + k), 1.0715193052376064, 1e-7);       // Nickel
        EXPECT_NEAR(milliseconds(constant(276 + k)), 126.9, 0.5); // 30 ms position
        EXPECT_NEAR(milliseconds(constant(292 + k)), 80.9, 0.5);  // 0.1 s position
        EXPECT_EQ(constant(180 + k), 1.0f);                       // sidechain filter Out
    }
    EXPECT_NEAR(constant(252), 5e-5 * 402000, 1e-3); // "3:1"
    EXPECT_EQ(intWord(kTQFieldStatic, 346), 0);      // meter 1: optical
    EXPECT_EQ(intWord(kTQFieldStatic, 347), 1);      // meter 2: discrete
    EXPECT_EQ(intWord(kTQFieldStatic, 0), 1);        // Stereo
    EXPECT_EQ(ramp(81), 1.0f);
    EXPECT_EQ(ramp(82), 1.0f);
    EXPECT_EQ(ramp(83), 0.0f);
    // The attach sequence ends with a reset: every ramp is settled, both gain meters rest at 0 VU.
    for (int32_t i = 0; i < 84; ++i)
        EXPECT_EQ(word(kTQFieldRampStart, i), ramp(i)) << i;
    EXPECT_EQ(effect.getOutputValueRaw(0), 1.0f);
    EXPECT_EQ(effect.getOutputValueRaw(1), 1.0f);
    EXPECT_EQ(output(184), 1.0f);
}

} // namespace
