#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effectrig/EffectRig.h"
#include "effectrig/Signals.h"
#include "product/dsp/DSPLayout.h"
#include "product/dsp/Oversampler.h"
#include "product/effect/VelmoranMCImpl.h"
#include "product/effect/VelmoranMCParameters.h"

using namespace VelmoranMC;
using namespace VelmoranMC::Testing;

namespace {

constexpr float kOversampledRate = 44100.0f;
constexpr int32_t kOversampledBlock = 256;

int32_t stepOf(int32_t factor) {
    return factor == 4 ? 2 : factor == 2 ? 1 : 0;
}

// Zero-stuffing by 2 and the stage's impulse response times 2, in double.
std::vector<double> upsample(const std::vector<double>& x, int32_t stage) {
    const float* h = Oversampling::stageTaps(stage);
    const int32_t length = Oversampling::stageLength(stage);
    std::vector<double> y(2 * x.size(), 0.0);
    for (size_t t = 0; t < y.size(); ++t) {
        double sum = 0.0;
        for (int32_t j = 0; j < length; ++j) {
            const int64_t u = static_cast<int64_t>(t) - j;
            if (u >= 0 && u % 2 == 0) sum += 2.0 * static_cast<double>(h[j]) * x[static_cast<size_t>(u / 2)];
        }
        y[t] = sum;
    }
    return y;
}

// The stage's impulse response, then every other sample from `phase` samples later.
std::vector<double> decimate(const std::vector<double>& v, int32_t stage, int32_t phase) {
    const float* h = Oversampling::stageTaps(stage);
    const int32_t length = Oversampling::stageLength(stage);
    std::vector<double> z(v.size() / 2, 0.0);
    for (size_t m = 0; m < z.size(); ++m) {
        double sum = 0.0;
        for (int32_t j = 0; j < length; ++j) {
            const int64_t t = 2 * static_cast<int64_t>(m) - phase - j;
            if (t >= 0) sum += static_cast<double>(h[j]) * v[static_cast<size_t>(t)];
        }
        z[m] = sum;
    }
    return z;
}

EffectRig::Channels renderUnit(float rate, int32_t block, int32_t factor, const EffectRig::Channels& in) {
    EffectRig rig(2, rate, block);
    EXPECT_TRUE(rig.loadFactoryPreset("Mastering Loud PGM"));
    rig.setStep(kOversampling, stepOf(factor));
    rig.reset();
    return rig.render(in, {}, {block});
}

std::vector<double> toDouble(const std::vector<float>& x) {
    return {x.begin(), x.end()};
}

} // namespace

// The unit at 2x and 4x is what it claims to be: the half-band stages' own impulse responses
// around the kernel running at the higher rate with coefficients for it (the unit at that rate,
// "Off"), then the decimation.
TEST(Oversampling, TheUnitIsTheCompositionOfItsStagesAndTheKernelAtTheHigherRate) {
    const int32_t frames = 3000;
    const EffectRig::Channels in = {sine(9000.0, 0.89, kOversampledRate, frames),
                                    sine(5000.0, 0.7, kOversampledRate, frames, 1.0)};
    for (int32_t factor : {2, 4}) {
        SCOPED_TRACE(factor);
        const EffectRig::Channels unit = renderUnit(kOversampledRate, kOversampledBlock, factor, in);
        EffectRig::Channels high(2);
        for (size_t k = 0; k < 2; ++k) {
            std::vector<double> x = upsample(toDouble(in[k]), 1);
            if (factor == 4) x = upsample(x, 2);
            high[k].assign(x.begin(), x.end());
        }
        const EffectRig::Channels kernel =
            renderUnit(kOversampledRate * static_cast<float>(factor), kOversampledBlock * factor, 1, high);
        double worst = 0.0;
        for (size_t k = 0; k < 2; ++k) {
            std::vector<double> y = toDouble(kernel[k]);
            if (factor == 4) y = decimate(y, 2, 0);
            y = decimate(y, 1, factor == 4 ? 1 : 0);
            ASSERT_EQ(y.size(), unit[k].size());
            for (size_t n = 0; n < y.size(); ++n)
                worst = std::max(worst, std::abs(y[n] - static_cast<double>(unit[k][n])));
        }
        EXPECT_LT(worst, 1e-6);
        EXPECT_GT(peak(unit[0], 2000), 0.1);
    }
}

// The latency the effect reports is the delay an impulse takes: through the filters alone
// (hard-wire bypass), and against the unit at "Off" with the compressor in.
TEST(Oversampling, TheReportedLatencyIsTheDelayOfAnImpulse) {
    const int32_t frames = 1024;
    std::vector<float> impulse(frames, 0.0f);
    impulse[100] = 0.25f;
    const auto peakAt = [](const std::vector<float>& x) {
        size_t best = 0;
        for (size_t n = 0; n < x.size(); ++n)
            if (std::abs(x[n]) > std::abs(x[best])) best = n;
        return static_cast<int32_t>(best);
    };
    for (int32_t factor : {1, 2, 4}) {
        SCOPED_TRACE(factor);
        EffectRig rig(1, 48000.0f, kOversampledBlock);
        rig.setStep(kOversampling, stepOf(factor));
        const int32_t latency = rig.effect().getLatencySamples();
        EXPECT_EQ(latency, Oversampling::latencyFrames(factor));
        rig.setStep(kHardwireBypass, 0);
        rig.reset();
        const std::vector<float> through = rig.render({impulse}, {}, {kOversampledBlock})[0];
        EXPECT_EQ(peakAt(through), 100 + latency);
        // The band-limited impulse keeps 98.6 % of its height.
        EXPECT_NEAR(through[static_cast<size_t>(100 + latency)], 0.25f, 0.004f);

        EffectRig off(1, 48000.0f, kOversampledBlock), on(1, 48000.0f, kOversampledBlock);
        on.setStep(kOversampling, stepOf(factor));
        off.reset();
        on.reset();
        const std::vector<float> reference = off.render({impulse}, {}, {kOversampledBlock})[0];
        const std::vector<float> delayed = on.render({impulse}, {}, {kOversampledBlock})[0];
        // The lag of best agreement.
        int32_t bestLag = -1;
        double bestError = 1e30;
        for (int32_t lag = 0; lag < 200; ++lag) {
            double error = 0.0;
            for (int32_t n = 0; n + lag < frames; ++n)
                error +=
                    std::pow(delayed[static_cast<size_t>(n + lag)] - reference[static_cast<size_t>(n)], 2);
            if (error < bestError) bestError = error, bestLag = lag;
        }
        EXPECT_EQ(bestLag, latency);
    }
}

// Switching while playing: the output fades out at the old factor and in at the new one (no step
// larger than the tone's own), the new factor runs within three blocks, and the latency follows.
TEST(Oversampling, SwitchingWhilePlayingFadesAndTakesEffectAtOnce) {
    EffectRig rig(2, kOversampledRate, kOversampledBlock);
    ASSERT_TRUE(rig.loadFactoryPreset("Mastering Loud PGM"));
    rig.reset();
    const std::vector<float> tone = sine(1000.0, 0.5, kOversampledRate, kOversampledBlock * 40);
    const EffectRig::Channels in = {tone, tone};
    std::vector<float> out;
    const double maxStep =
        2.0 * std::sin(3.14159265358979 * 1000.0 / static_cast<double>(kOversampledRate)) * 1.5;
    for (int32_t factor : {2, 4, 1, 4}) {
        SCOPED_TRACE(factor);
        rig.setStep(kOversampling, stepOf(factor));
        EXPECT_EQ(rig.effect().getLatencySamples(), Oversampling::latencyFrames(factor));
        for (int32_t b = 0; b < 10; ++b) {
            EffectRig::Channels block(2);
            for (size_t k = 0; k < 2; ++k)
                block[k].assign(in[k].begin() + b * kOversampledBlock,
                                in[k].begin() + (b + 1) * kOversampledBlock);
            const EffectRig::Channels y = rig.render(block, {}, {kOversampledBlock});
            out.insert(out.end(), y[0].begin(), y[0].end());
            if (b == 2) {
                EXPECT_EQ(rig.outputInt(Layout::kOutOversamplingRunning), factor > 1 ? factor : 0);
            }
        }
        EXPECT_EQ(rig.outputInt(Layout::kOutSwitchGain), 0);
    }
    ASSERT_TRUE(allFinite(out));
    // The largest step a sample makes: the compressed tone's slope at most, never a click.
    double largest = 0.0;
    for (size_t n = 1; n < out.size(); ++n)
        largest = std::max(largest, static_cast<double>(std::abs(out[n] - out[n - 1])));
    EXPECT_LT(largest, maxStep * peak(out));
}
