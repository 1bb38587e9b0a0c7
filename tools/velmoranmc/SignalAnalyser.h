#pragma once

#include <ebur128.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace velmoranmc {

// The loudness and peak figures of one signal, as mastering users read them.
struct LoudnessFigures {
    // Gated integrated loudness (LUFS); none under one gating block (0.4 s), -inf for silence.
    std::optional<double> integrated;
    // Loudness range (LU) and the largest short-term (3 s) loudness (LUFS); none under 3 s.
    std::optional<double> range;
    std::optional<double> maxShortTerm;
    double samplePeak = 0; // largest magnitude over every channel (linear)
    double truePeak = 0;   // the same between the samples, 4x oversampled at 48 kHz (linear)
    int64_t overs = 0;     // samples whose magnitude exceeds full scale (1.0)
    int64_t nonFinite = 0; // NaN and infinite samples, measured as 0
    int64_t frames = 0;
    // The true peak passes full scale although no sample does: a converter or a lossy encoder
    // will clip what the file does not show. Counted from +0.05 dB on, the first level that reads
    // above 0 dBTP at one decimal (a full-scale sine's interpolation alone stays below).
    bool overOnlyBetweenSamples() const { return overs == 0 && truePeak >= 1.005773; }
};

// Measures a signal fed block by block with libebur128: integrated loudness, loudness range,
// short-term loudness, sample and true peak of the broadcast loudness standard. Channels are
// weighted as the standard's left and right (a mono signal counts once).
class SignalAnalyser {
public:
    static constexpr double kShortTermStep = 0.1; // seconds between short-term readings

    SignalAnalyser(double sampleRate, int channels);
    ~SignalAnalyser();
    SignalAnalyser(const SignalAnalyser&) = delete;
    SignalAnalyser& operator=(const SignalAnalyser&) = delete;

    // False when libebur128 could not be set up (a sample rate it refuses, no memory); such an
    // analyser measures peaks only. One with no channels or more than 64 measures nothing.
    bool measuresLoudness() const { return state_ != nullptr; }

    // Non-finite samples (NaN, infinity) are measured as 0, as the unit reads them, and counted.
    void add(const float* const* channels, int32_t frames);
    // The same for interleaved frames.
    void addInterleaved(const float* frames, int64_t count);

    // Feeds what is still held back to the library first.
    LoudnessFigures figures();
    // The short-term loudness every kShortTermStep seconds (reading i at (i + 1) steps), from
    // the start: in the first three seconds, of the audio so far. -inf for silence.
    const std::vector<float>& shortTermSeries() const { return shortTerm_; }

private:
    void take(float sample);
    void endFrame();
    void flush();

    ebur128_state* state_ = nullptr;
    int channels_;
    int64_t stepFrames_;
    int64_t gatingFrames_;
    int64_t shortTermFrames_;
    std::vector<float> pending_; // interleaved, up to the next short-term reading
    int64_t pendingFrames_ = 0;
    int64_t frames_ = 0;
    std::vector<float> shortTerm_;
    float maxShortTerm_;
    double samplePeak_ = 0;
    int64_t overs_ = 0;
    int64_t nonFinite_ = 0;
};

// 20 log10 of a linear level; negative infinity for 0.
double toDecibels(double linear);

} // namespace velmoranmc
