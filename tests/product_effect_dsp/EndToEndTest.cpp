#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "DSPTestFixture.h"
#include "product/effect/CoefficientEngine.h"

namespace {

using namespace dsptest;

// The uploaded coefficients driving the real kernel through the DSP host.
class EndToEnd : public EffectFixture<VelmoranMCImpl> {
protected:
    static constexpr int32_t kBlock = 512;

    void SetUp() override { attach(2, 2, 48000.0f, kBlock); }

    // Renders one block of a sine (amplitude 0 for silence) and reports the block as processed.
    void renderBlock(float amplitude, std::vector<float>* left = nullptr) {
        for (int32_t n = 0; n < kBlock; ++n, ++phase_) {
            const float x = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 *
                                                                    static_cast<double>(phase_) / 48000.0));
            in_[0][n] = in_[1][n] = x;
        }
        float* stereoInputs[4] = {in_[0].data(), in_[1].data(), key_.data(), key_.data()};
        float* monoInputs[2] = {in_[0].data(), key_.data()};
        float* outputs[2] = {out_[0].data(), out_[1].data()};
        dsp.process(channels() == 1 ? monoInputs : stereoInputs, outputs, kBlock);
        dsp.notify(kTQNotifyBlockProcessed, -1, 0);
        if (left != nullptr) *left = out_[0];
    }
    void render(float amplitude, int32_t blocks) {
        for (int32_t b = 0; b < blocks; ++b)
            renderBlock(amplitude);
    }

    std::vector<float> in_[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    std::vector<float> out_[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    std::vector<float> key_ = std::vector<float>(kBlock);
    int64_t phase_ = 0;
};

TEST_F(EndToEnd, HardwireBypassOutPassesTheInputAndLightsOnClipping) {
    setStep(kHardwireBypass, 0);
    dsp.notify(kTQNotifyReset, -1, 0); // settle the bypass ramp
    renderBlock(1.5f);
    for (int32_t n = 0; n < kBlock; ++n)
        ASSERT_EQ(out_[0][n], in_[0][n]) << n;
    EXPECT_EQ(effect.getLightState(0), 2);
    dsp.notify(kTQNotifyResetLights, -1, 0);
    EXPECT_EQ(effect.getLightState(0), 0);
}

TEST_F(EndToEnd, MetersRestWhereTheCoefficientsPutThem) {
    // Meter 1 shows the optical gain, meter 2 the output.
    setStep(index(1, kMeterSelect), 2);
    dsp.notify(kTQNotifyResetMeters, -1, 0);
    render(0.0f, 200);
    // No reduction reads 0 VU on the gain meter; a silent output rests on the input floor.
    EXPECT_NEAR(effect.getOutputValueRaw(0), 1.0, 1e-3);
    EXPECT_NEAR(effect.getOutputValueRaw(1), 0.072, 1e-3);
    EXPECT_EQ(effect.getLightState(0), 0);
}

TEST_F(EndToEnd, ALoudToneIsCompressed) {
    // Both detectors at their most sensitive; meter 1 shows the optical gain, meter 2 the discrete.
    setStep(index(0, kOpticalThreshold), 23);
    setStep(index(0, kDiscreteThreshold), 23);
    render(0.0f, 20);
    EXPECT_NEAR(effect.getOutputValueRaw(1), 1.0, 1e-3);
    render(0.9f, 100);
    EXPECT_LT(effect.getOutputValueRaw(0), 0.9f);
    EXPECT_LT(effect.getOutputValueRaw(1), 0.9f);
    std::vector<float> left;
    renderBlock(0.9f, &left);
    for (const float y : left)
        ASSERT_TRUE(std::isfinite(y));
}

// Each stage's applied gain rests at 1, drops under a loud tone (alike in both channels in Stereo),
// and is 1 again at once while bypassed or for a stage switched out.
TEST_F(EndToEnd, StageGainsFollowTheStages) {
    setStep(index(0, kOpticalThreshold), 23);
    setStep(index(0, kDiscreteThreshold), 23);
    render(0.0f, 20);
    for (int32_t i = kOutputOpticalGain; i < kOutputDiscreteGain + 2; ++i)
        EXPECT_EQ(effect.getOutputValueRaw(i), 1.0f) << i;
    render(0.9f, 100);
    for (const int32_t stage : {kOutputOpticalGain, kOutputDiscreteGain}) {
        EXPECT_GT(effect.getOutputValueRaw(stage), 0.0f) << stage;
        EXPECT_LT(effect.getOutputValueRaw(stage), 0.9f) << stage;
        EXPECT_EQ(effect.getOutputValueRaw(stage + 1), effect.getOutputValueRaw(stage)) << stage;
    }

    effect.setBypassed(true);
    renderBlock(0.9f);
    for (int32_t i = kOutputOpticalGain; i < kOutputDiscreteGain + 2; ++i)
        EXPECT_EQ(effect.getOutputValueRaw(i), 1.0f) << i;
    effect.setBypassed(false);
    setStep(index(0, kOpticalBypass), 0);
    render(0.9f, 50);
    EXPECT_EQ(effect.getOutputValueRaw(kOutputOpticalGain), 1.0f);
    EXPECT_LT(effect.getOutputValueRaw(kOutputDiscreteGain), 0.9f);
}

class MonoEndToEnd : public EndToEnd {
protected:
    void SetUp() override { attach(1, 1, 48000.0f, kBlock); }
};

TEST_F(MonoEndToEnd, TheSecondChannelRepeatsTheFirst) {
    setStep(index(0, kDiscreteThreshold), 23);
    render(0.9f, 100);
    EXPECT_LT(effect.getOutputValueRaw(kOutputDiscreteGain), 0.9f);
    EXPECT_EQ(effect.getOutputValueRaw(kOutputDiscreteGain + 1),
              effect.getOutputValueRaw(kOutputDiscreteGain));
    EXPECT_EQ(effect.getOutputValueRaw(kOutputOpticalGain + 1), effect.getOutputValueRaw(kOutputOpticalGain));
}

} // namespace
