#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/velmoranmc/LoudnessReport.h"
#include "tools/velmoranmc/SignalAnalyser.h"

using velmoranmc::LoudnessFigures;
using velmoranmc::SignalAnalyser;
using velmoranmc::toDecibels;

// The cases are the broadcast loudness standard's own test signals (stereo sines, sequences of
// levels), whose readings and tolerances it publishes; the figures come from there, not from the
// library.
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Stereo {
    std::vector<float> left, right;

    void append(const Stereo& more) {
        left.insert(left.end(), more.left.begin(), more.left.end());
        right.insert(right.end(), more.right.begin(), more.right.end());
    }
};

// A sine at `dbfs` peak level on both channels; `phase` in radians.
Stereo sine(double sampleRate, double seconds, double frequency, double dbfs, double phase = 0.0) {
    Stereo signal;
    const double amplitude = std::pow(10.0, dbfs / 20.0);
    const size_t frames = static_cast<size_t>(std::llround(seconds * sampleRate));
    for (size_t n = 0; n < frames; ++n) {
        const float x = static_cast<float>(
            amplitude * std::sin(2 * kPi * frequency * static_cast<double>(n) / sampleRate + phase));
        signal.left.push_back(x);
        signal.right.push_back(x);
    }
    return signal;
}

// Stretches of a 1 kHz sine at the given levels (dBFS) and lengths (s).
Stereo sequence(double sampleRate, const std::vector<std::pair<double, double>>& parts) {
    Stereo signal;
    for (const auto& [dbfs, seconds] : parts)
        signal.append(sine(sampleRate, seconds, 1000.0, dbfs));
    return signal;
}

// Fed in uneven blocks, as the renderer's last block is.
LoudnessFigures measure(const Stereo& signal, double sampleRate) {
    SignalAnalyser analyser(sampleRate, 2);
    EXPECT_TRUE(analyser.measuresLoudness());
    size_t position = 0;
    for (int32_t block = 1; position < signal.left.size(); block = block * 3 % 1021 + 1) {
        const int32_t frames = static_cast<int32_t>(std::min<size_t>(block, signal.left.size() - position));
        const float* channels[2] = {signal.left.data() + position, signal.right.data() + position};
        analyser.add(channels, frames);
        position += static_cast<size_t>(frames);
    }
    return analyser.figures();
}

} // namespace

// Integrated loudness: a stereo 1 kHz sine reads its level, also with quiet passages around it
// that the gates leave out, at the common rates (tolerance 0.1 LU).
TEST(SignalAnalyser, IntegratedLoudnessOfTheStandardsSineSequences) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> parts;
        double lufs;
    };
    // The standard's sequences at a fifth of their length: the gates leave the same parts out.
    const Case cases[] = {
        {"-23 dBFS", {{-23, 4}}, -23.0},
        {"-33 dBFS", {{-33, 4}}, -33.0},
        {"relative gate", {{-36, 2}, {-23, 12}, {-36, 2}}, -23.0},
        {"absolute gate", {{-72, 2}, {-36, 2}, {-23, 12}, {-36, 2}, {-72, 2}}, -23.0},
    };
    for (const Case& c : cases)
        for (const double rate : {44100.0, 48000.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate));
            const LoudnessFigures figures = measure(sequence(rate, c.parts), rate);
            ASSERT_TRUE(figures.integrated);
            EXPECT_NEAR(*figures.integrated, c.lufs, 0.1);
        }
}

// Loudness range: two stretches of 20 s at levels that differ by the expected range (1 LU).
TEST(SignalAnalyser, LoudnessRangeOfTwoLevels) {
    struct Case {
        double first, second, range;
    };
    for (const Case c : {Case{-20, -30, 10}, Case{-20, -15, 5}, Case{-40, -20, 20}}) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        const LoudnessFigures figures = measure(sequence(48000, {{c.first, 20}, {c.second, 20}}), 48000);
        ASSERT_TRUE(figures.range);
        EXPECT_NEAR(*figures.range, c.range, 1.0);
        // The loudest 3 s window lies wholly inside the louder stretch.
        ASSERT_TRUE(figures.maxShortTerm);
        EXPECT_NEAR(*figures.maxShortTerm, std::max(c.first, c.second), 0.1);
    }
}

// A sine at a quarter of the sample rate sampled 45 degrees off its peaks: every sample sits 3 dB
// below the waveform's peak, which only the oversampled true peak sees. At full scale the peak
// between samples passes 0 dBTP while no sample reaches 0 dBFS.
TEST(SignalAnalyser, TruePeakSeesThePeaksBetweenSamples) {
    for (const double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        const LoudnessFigures between = measure(sine(rate, 2.0, rate / 4, 0.0, kPi / 4), rate);
        EXPECT_NEAR(toDecibels(between.samplePeak), -3.01, 0.01);
        EXPECT_GT(toDecibels(between.truePeak), -0.4);
        EXPECT_LT(toDecibels(between.truePeak), 0.2);

        const LoudnessFigures hot = measure(sine(rate, 2.0, rate / 4, 1.5, kPi / 4), rate);
        EXPECT_EQ(hot.overs, 0);
        EXPECT_GT(toDecibels(hot.truePeak), 1.0);
        EXPECT_TRUE(hot.overOnlyBetweenSamples());
        EXPECT_NE(
            velmoranmc::clipText(hot).find("true peak above 0 dBTP between samples, no sample above 0 dBFS"),
            std::string::npos);
    }
    // A 997 Hz sine at 0 dBFS falls on its peaks closely enough that both read 0.
    const LoudnessFigures full = measure(sine(48000, 1.0, 997, 0.0), 48000);
    EXPECT_NEAR(toDecibels(full.samplePeak), 0.0, 0.01);
    EXPECT_NEAR(toDecibels(full.truePeak), 0.0, 0.2);
    EXPECT_FALSE(full.overOnlyBetweenSamples());
}

// What is too short for a figure has none; silence reads -inf; one channel counts once.
TEST(SignalAnalyser, ShortSilentAndMonoSignals) {
    const LoudnessFigures brief = measure(sine(48000, 0.3, 1000, -23), 48000);
    EXPECT_FALSE(brief.integrated);
    EXPECT_FALSE(brief.range);
    const LoudnessFigures second = measure(sine(48000, 1.0, 1000, -23), 48000);
    ASSERT_TRUE(second.integrated);
    EXPECT_NEAR(*second.integrated, -23.0, 0.1);
    EXPECT_FALSE(second.maxShortTerm) << "a short-term window is 3 s";

    const LoudnessFigures silent =
        measure(Stereo{std::vector<float>(240000, 0.0f), std::vector<float>(240000, 0.0f)}, 48000);
    ASSERT_TRUE(silent.integrated);
    EXPECT_TRUE(std::isinf(*silent.integrated) && *silent.integrated < 0);
    EXPECT_EQ(silent.truePeak, 0.0);
    EXPECT_EQ(velmoranmc::formatDecibels(*silent.integrated, "LUFS"), "-inf LUFS");

    const Stereo signal = sine(48000, 5.0, 1000.0, -23);
    SignalAnalyser mono(48000, 1);
    mono.addInterleaved(signal.left.data(), static_cast<int64_t>(signal.left.size()));
    const LoudnessFigures figures = mono.figures();
    ASSERT_TRUE(figures.integrated);
    EXPECT_NEAR(*figures.integrated, -26.01, 0.1);

    SignalAnalyser refused(0, 2);
    EXPECT_FALSE(refused.measuresLoudness());
    EXPECT_FALSE(refused.figures().integrated);
    SignalAnalyser none(48000, 0);
    none.add(nullptr, 100);
    EXPECT_FALSE(none.measuresLoudness());
    EXPECT_EQ(none.figures().samplePeak, 0.0);
}

TEST(SignalAnalyser, CountsSamplesBeyondFullScale) {
    std::vector<float> left = {0.5f, 1.0f, 1.5f, -1.0f, -1.25f}, right = {0.0f, 1.0001f, 0.0f, 0.0f, 0.0f};
    SignalAnalyser analyser(44100, 2);
    const float* channels[2] = {left.data(), right.data()};
    analyser.add(channels, 5);
    const LoudnessFigures figures = analyser.figures();
    EXPECT_EQ(figures.overs, 3);
    EXPECT_DOUBLE_EQ(figures.samplePeak, 1.5);
    EXPECT_GE(figures.truePeak, 1.5);
    EXPECT_EQ(velmoranmc::clipText(figures), "3 samples above 0 dBFS");
}

// A few NaN or infinite samples are heard as silence by the unit, and measured so: they neither
// empty the loudness nor fill the peaks, and they are counted.
TEST(SignalAnalyser, NonFiniteSamplesAreMeasuredAsSilenceAndCounted) {
    const double rate = 48000.0;
    Stereo signal = sine(rate, 4.0, 1000.0, -20);
    Stereo zeroed = signal;
    const float odd[] = {std::nanf(""), INFINITY, -INFINITY};
    for (size_t i = 0; i < 3; ++i) {
        const size_t at = 1000 + 7919 * i;
        signal.left[at] = odd[i];
        zeroed.left[at] = 0.0f;
    }
    const LoudnessFigures withOdd = measure(signal, rate), withZeros = measure(zeroed, rate);
    EXPECT_EQ(withOdd.nonFinite, 3);
    EXPECT_EQ(withZeros.nonFinite, 0);
    EXPECT_EQ(withOdd.integrated, withZeros.integrated);
    EXPECT_EQ(withOdd.range, withZeros.range);
    EXPECT_EQ(withOdd.samplePeak, withZeros.samplePeak);
    EXPECT_EQ(withOdd.truePeak, withZeros.truePeak);
    EXPECT_EQ(withOdd.overs, 0);
}

// The short-term series the plot draws: a reading every 100 ms, of the audio so far until the
// 3 s window is full, reaching the tone's level once the window is full of it.
TEST(SignalAnalyser, ShortTermSeriesForThePlot) {
    const Stereo signal = sequence(48000, {{-60, 3}, {-20, 4}});
    SignalAnalyser analyser(48000, 2);
    const float* channels[2] = {signal.left.data(), signal.right.data()};
    analyser.add(channels, static_cast<int32_t>(signal.left.size()));
    const std::vector<float>& series = analyser.shortTermSeries();
    ASSERT_EQ(series.size(), 70u);
    EXPECT_NEAR(series[4], -60.0, 0.2);
    EXPECT_NEAR(series[29], -60.0, 0.2);
    EXPECT_NEAR(series[69], -20.0, 0.1);
    EXPECT_LT(series[40], series[50]);
}

// A CSV row keeps a file name with separators whole, and gives no number where there is none.
TEST(SignalAnalyser, MeasureCsvRows) {
    LoudnessFigures figures;
    figures.integrated = -14.04;
    figures.samplePeak = 1.0;
    figures.truePeak = 1.2;
    EXPECT_EQ(velmoranmc::measureCsvRow("a, \"b\".wav", figures, 2.5),
              "\"a, \"\"b\"\".wav\",-14.0,,,0.0,1.6,0,0,2.500");
}
