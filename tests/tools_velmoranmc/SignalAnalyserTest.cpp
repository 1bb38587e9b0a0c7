#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/velmoranmc/SignalAnalyser.h"

using velmoranmc::SignalAnalyser;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Stereo {
    std::vector<float> left, right;
};

Stereo sine(double sampleRate, double seconds, double frequency, double amplitude) {
    Stereo signal;
    const size_t frames = static_cast<size_t>(seconds * sampleRate);
    for (size_t n = 0; n < frames; ++n) {
        const float x = static_cast<float>(
            amplitude * std::sin(2 * kPi * frequency * static_cast<double>(n) / sampleRate));
        signal.left.push_back(x);
        signal.right.push_back(x);
    }
    return signal;
}

// Feeds in uneven blocks, as the renderer's last block is.
void feed(SignalAnalyser& analyser, const Stereo& signal) {
    size_t position = 0;
    for (int32_t block = 1; position < signal.left.size(); block = block * 3 % 1021 + 1) {
        const int32_t frames = static_cast<int32_t>(std::min<size_t>(block, signal.left.size() - position));
        const float* channels[2] = {signal.left.data() + position, signal.right.data() + position};
        analyser.add(channels, frames);
        position += frames;
    }
}

} // namespace

// A stereo 1 kHz sine reads as loud in LUFS as its peak in dBFS, at any common rate.
TEST(SignalAnalyser, StereoSineAtOneKilohertzReadsItsPeakLevel) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        SignalAnalyser analyser(rate, 2);
        feed(analyser, sine(rate, 5.0, 1000.0, 0.1));
        EXPECT_NEAR(analyser.integratedLoudness(), -20.0, 0.1) << rate;
        EXPECT_NEAR(analyser.peak(), 0.1, 1e-4);
        EXPECT_EQ(analyser.clippedSamples(), 0);
    }
}

TEST(SignalAnalyser, KWeightingLiftsHighsAndCutsLows) {
    SignalAnalyser high(48000, 2), low(48000, 2);
    feed(high, sine(48000, 3.0, 8000.0, 0.1));
    feed(low, sine(48000, 3.0, 30.0, 0.1));
    // The shelf adds about 4 dB at 8 kHz; the reading at 1 kHz already holds 0.7 dB of it.
    EXPECT_NEAR(high.integratedLoudness(), -20.0 + 4.0 - 0.69, 0.15);
    EXPECT_LT(low.integratedLoudness(), -21.0);
}

// Quiet passages more than 10 LU below the rest do not pull the reading down.
TEST(SignalAnalyser, GatesQuietPassages) {
    Stereo loud = sine(48000, 10.0, 1000.0, 0.1);
    const Stereo quiet = sine(48000, 10.0, 1000.0, 0.001);
    loud.left.insert(loud.left.end(), quiet.left.begin(), quiet.left.end());
    loud.right.insert(loud.right.end(), quiet.right.begin(), quiet.right.end());
    SignalAnalyser analyser(48000, 2);
    feed(analyser, loud);
    EXPECT_NEAR(analyser.integratedLoudness(), -20.0, 0.15);
}

TEST(SignalAnalyser, SilenceShortSignalsAndMono) {
    SignalAnalyser silent(44100, 2);
    feed(silent, Stereo{std::vector<float>(44100, 0.0f), std::vector<float>(44100, 0.0f)});
    EXPECT_TRUE(std::isinf(silent.integratedLoudness()));
    EXPECT_TRUE(std::isinf(velmoranmc::toDecibels(silent.peak())));

    SignalAnalyser empty(44100, 1);
    EXPECT_TRUE(std::isinf(empty.integratedLoudness()));

    // Shorter than one 400 ms block: measured ungated over its length.
    SignalAnalyser shortSignal(48000, 2);
    feed(shortSignal, sine(48000, 0.2, 1000.0, 0.1));
    EXPECT_NEAR(shortSignal.integratedLoudness(), -20.0, 0.3);

    // One channel counts once: 3 dB below the same sine on two channels.
    SignalAnalyser mono(48000, 1);
    const Stereo signal = sine(48000, 3.0, 1000.0, 0.1);
    const float* channel[1] = {signal.left.data()};
    mono.add(channel, static_cast<int32_t>(signal.left.size()));
    EXPECT_NEAR(mono.integratedLoudness(), -23.01, 0.1);
}

TEST(SignalAnalyser, CountsSamplesBeyondFullScale) {
    std::vector<float> left = {0.5f, 1.0f, 1.5f, -1.0f, -1.25f}, right = {0.0f, 1.0001f, 0.0f, 0.0f, 0.0f};
    SignalAnalyser analyser(44100, 2);
    const float* channels[2] = {left.data(), right.data()};
    analyser.add(channels, 5);
    EXPECT_EQ(analyser.clippedSamples(), 3);
    EXPECT_DOUBLE_EQ(analyser.peak(), 1.5);
}

// A few NaN or infinite samples are heard as silence by the unit, and measured so: they neither
// empty the loudness nor fill the peak, and they are counted.
TEST(SignalAnalyser, NonFiniteSamplesAreMeasuredAsSilenceAndCounted) {
    const double rate = 48000.0;
    Stereo signal = sine(rate, 2.0, 1000.0, 0.1);
    Stereo zeroed = signal;
    const float odd[] = {std::nanf(""), INFINITY, -INFINITY};
    for (size_t i = 0; i < 3; ++i) {
        const size_t at = 1000 + 7919 * i;
        signal.left[at] = odd[i];
        zeroed.left[at] = 0.0f;
    }
    SignalAnalyser withOdd(rate, 2), withZeros(rate, 2);
    feed(withOdd, signal);
    feed(withZeros, zeroed);
    EXPECT_EQ(withOdd.nonFiniteSamples(), 3);
    EXPECT_EQ(withZeros.nonFiniteSamples(), 0);
    EXPECT_EQ(withOdd.integratedLoudness(), withZeros.integratedLoudness());
    EXPECT_EQ(withOdd.peak(), withZeros.peak());
    EXPECT_EQ(withOdd.clippedSamples(), 0);
}
