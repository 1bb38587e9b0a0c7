#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "DSPTestFixture.h"
#include "product/dsp/InverseSqrt.h"

namespace {

using namespace dsptest;

class Meters : public EffectFixture<> {
protected:
    void SetUp() override {
        attach();
        setStep(index(0, kMeterSelect), 0); // optical
        setStep(index(1, kMeterSelect), 2); // output
        setValue(kVUReferenceLevel, 0.5f);
    }
    // What the kernel leaves after a block.
    void kernelWrites(float needle1, float needle2, float level, int32_t clip) {
        dsp.setFloat(184, TQDSPValueKind::kOutput, needle1, 1.0f);
        dsp.setFloat(185, TQDSPValueKind::kOutput, needle2, 1.0f);
        dsp.setFloat(190, TQDSPValueKind::kOutput, level, 1.0f);
        dsp.setInt(191, clip, TQDSPValueKind::kOutput);
    }
    void blockProcessed() { dsp.notify(kTQNotifyBlockProcessed, -1, 0); }
};

TEST_F(Meters, ReadBackAfterEveryBlock) {
    kernelWrites(0.5f, 2.0f, 0.25f, 0);
    blockProcessed();
    EXPECT_EQ(effect.getOutputValueRaw(0), 0.5f);
    EXPECT_EQ(effect.getOutputValueRaw(1), 2.0f);
    EXPECT_NEAR(effect.getOutputValueRaw(2), 0.25 * 0.725 * (std::numbers::pi / 2 / 0.5), 1e-6);
    EXPECT_NEAR(effect.getOutputValue(0), 0.5 / 1.485, 1e-7);
    EXPECT_EQ(effect.getOutputValue(1), 1.0f); // beyond full scale
    EXPECT_NEAR(effect.getOutputValue(2), 0.25 * 0.725 * (std::numbers::pi / 2 / 0.5), 1e-6);
    EXPECT_EQ(effect.getOutputValueRaw(-1), 0.0f);
    EXPECT_EQ(effect.getOutputValue(-1), 0.0f);
    EXPECT_EQ(effect.getLightState(0), 0);

    kernelWrites(-0.1f, 0.0f, 4.0f, 1);
    blockProcessed();
    EXPECT_EQ(effect.getOutputValue(0), 0.0f);
    EXPECT_EQ(effect.getOutputValue(2), 1.0f);
    EXPECT_EQ(effect.getLightState(0), 2);
    EXPECT_EQ(effect.getLightState(1), 0);
}

TEST_F(Meters, TheClipLightLatchesUntilClipReset) {
    kernelWrites(0, 0, 0, 1);
    blockProcessed();
    dsp.setInt(191, 0, TQDSPValueKind::kOutput); // the kernel never clears it, but the effect holds its own
    EXPECT_EQ(effect.getLightState(0), 2);
    kernelWrites(0, 0, 0, 1);
    dsp.notify(kTQNotifyResetLights, -1, 0);
    EXPECT_EQ(effect.getLightState(0), 0);
    EXPECT_EQ(intWord(kTQFieldOutput, 191), 0);
    blockProcessed();
    EXPECT_EQ(effect.getLightState(0), 0);
}

TEST_F(Meters, MeterResetRestsTheNeedles) {
    kernelWrites(0.9f, 0.9f, 0.7f, 0);
    dsp.setFloat(186, TQDSPValueKind::kOutput, 0.3f, 1.0f);
    dsp.setFloat(187, TQDSPValueKind::kOutput, 0.3f, 1.0f);
    blockProcessed();
    dsp.notify(kTQNotifyResetMeters, -1, 0);
    // Meter 1 shows a gain (rests at 0 VU), meter 2 the output (rests at zero).
    EXPECT_EQ(effect.getOutputValueRaw(0), 1.0f);
    EXPECT_EQ(effect.getOutputValueRaw(1), 0.0f);
    EXPECT_EQ(effect.getOutputValueRaw(2), 0.0f);
    const struct {
        int32_t index;
        float value;
    } expected[] = {{184, 1.0f}, {188, 1.0f}, {186, 0.0f}, {185, 0.0f},
                    {189, 0.0f}, {187, 0.0f}, {190, 0.0f}};
    for (const auto& e : expected)
        EXPECT_EQ(output(e.index), e.value) << e.index;
}

// The optical gain against the divider's gain with the light at rest (the kernel's reciprocal
// estimate defines both), the discrete gain by the stage's exponential law of both capacitor
// voltages; never above 1.
TEST_F(Meters, StageGainsFromTheKernelsStates) {
    const float resting = Kernel::reciprocalEstimate(constant(229) * ramp(32) + ramp(40));
    dsp.setFloat(128, TQDSPValueKind::kOutput, resting, 1.0f);         // optical, channel 1: at rest
    dsp.setFloat(129, TQDSPValueKind::kOutput, 0.25f * resting, 1.0f); // channel 2
    dsp.setFloat(168, TQDSPValueKind::kOutput, 0.1f, 1.0f);            // timing 1, channel 1
    dsp.setFloat(176, TQDSPValueKind::kOutput, 0.05f, 1.0f);           // timing 2, channel 1
    dsp.setFloat(169, TQDSPValueKind::kOutput, std::nanf(""), 1.0f);   // channel 2: not a voltage
    blockProcessed();
    EXPECT_EQ(effect.getOutputValueRaw(3), 1.0f);
    EXPECT_NEAR(effect.getOutputValueRaw(4), 0.25f, 1e-6);
    EXPECT_NEAR(effect.getOutputValueRaw(5), std::exp(-0.15 * static_cast<double>(constant(324))), 1e-6);
    EXPECT_EQ(effect.getOutputValueRaw(6), 1.0f);
    EXPECT_NEAR(effect.getOutputValue(4), 0.25f, 1e-6);

    dsp.setFloat(128, TQDSPValueKind::kOutput, 1.01f * resting, 1.0f); // above rest reads no reduction
    blockProcessed();
    EXPECT_EQ(effect.getOutputValueRaw(3), 1.0f);
}

} // namespace
