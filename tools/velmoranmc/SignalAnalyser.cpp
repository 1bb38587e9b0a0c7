#include "tools/velmoranmc/SignalAnalyser.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmoranmc {
namespace {

constexpr double kGatingBlockSeconds = 0.4;
constexpr double kShortTermSeconds = 3.0;
constexpr float kSilence = -std::numeric_limits<float>::infinity();

// libebur128 reports silence as -HUGE_VAL and an empty gate as the same; anything else that is
// not a finite number is not a loudness.
double loudnessOrSilence(double value) {
    return std::isfinite(value) ? value : -std::numeric_limits<double>::infinity();
}

// A rate the counts can be made from; the library itself refuses what it cannot measure.
double usableRate(double sampleRate) {
    return sampleRate >= 1 && sampleRate <= 4.0e6 ? sampleRate : 48000.0;
}

} // namespace

double toDecibels(double linear) {
    if (!(linear > 0)) return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(linear);
}

SignalAnalyser::SignalAnalyser(double sampleRate, int channels)
    : channels_(channels >= 1 && channels <= 64 ? channels : 0),
      stepFrames_(std::max<int64_t>(1, std::llround(usableRate(sampleRate) * kShortTermStep))),
      gatingFrames_(std::llround(usableRate(sampleRate) * kGatingBlockSeconds)),
      shortTermFrames_(std::llround(usableRate(sampleRate) * kShortTermSeconds)), maxShortTerm_(kSilence) {
    if (sampleRate >= 1 && sampleRate <= 4.0e6 && channels_ > 0) {
        state_ = ebur128_init(static_cast<unsigned>(channels_),
                              static_cast<unsigned long>(std::lround(sampleRate)),
                              EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_S | EBUR128_MODE_TRUE_PEAK);
        // Every channel counts as a front channel: the library's default treats a fourth and
        // fifth as surrounds and leaves the rest out.
        for (int c = 0; state_ != nullptr && c < channels_; ++c)
            ebur128_set_channel(state_, static_cast<unsigned>(c), c % 2 == 0 ? EBUR128_LEFT : EBUR128_RIGHT);
    }
    pending_.reserve(static_cast<size_t>(stepFrames_) * static_cast<size_t>(channels_));
}

SignalAnalyser::~SignalAnalyser() {
    if (state_ != nullptr) ebur128_destroy(&state_);
}

void SignalAnalyser::flush() {
    if (pendingFrames_ == 0) return;
    if (state_ != nullptr)
        ebur128_add_frames_float(state_, pending_.data(), static_cast<size_t>(pendingFrames_));
    pending_.clear();
    frames_ += pendingFrames_;
    pendingFrames_ = 0;
    if (state_ == nullptr || frames_ % stepFrames_ != 0) return;
    double loudness = 0;
    if (ebur128_loudness_shortterm(state_, &loudness) != EBUR128_SUCCESS) return;
    // The library's window starts out as silence: before it is full, the reading is scaled to
    // the mean of the audio so far, so that a plot does not show a fade-in the music lacks.
    if (frames_ < shortTermFrames_)
        loudness += 10.0 * std::log10(static_cast<double>(shortTermFrames_) / static_cast<double>(frames_));
    const float reading = static_cast<float>(loudnessOrSilence(loudness));
    shortTerm_.push_back(reading);
    if (frames_ >= shortTermFrames_) maxShortTerm_ = std::max(maxShortTerm_, reading);
}

void SignalAnalyser::take(float sample) {
    if (!std::isfinite(sample)) {
        sample = 0.0f;
        ++nonFinite_;
    }
    const double magnitude = std::fabs(static_cast<double>(sample));
    if (magnitude > samplePeak_) samplePeak_ = magnitude;
    if (magnitude > 1.0) ++overs_;
    pending_.push_back(sample);
}

// Frames go to the library in stretches that end on the short-term reading times.
void SignalAnalyser::endFrame() {
    if (++pendingFrames_ + frames_ % stepFrames_ == stepFrames_) flush();
}

void SignalAnalyser::add(const float* const* channels, int32_t frames) {
    for (int32_t n = 0; n < frames; ++n) {
        for (int c = 0; c < channels_; ++c)
            take(channels[c][n]);
        endFrame();
    }
}

void SignalAnalyser::addInterleaved(const float* frames, int64_t count) {
    for (int64_t n = 0; n < count; ++n) {
        for (int c = 0; c < channels_; ++c)
            take(frames[n * channels_ + c]);
        endFrame();
    }
}

LoudnessFigures SignalAnalyser::figures() {
    flush();
    LoudnessFigures out;
    out.samplePeak = samplePeak_;
    out.truePeak = samplePeak_;
    out.overs = overs_;
    out.nonFinite = nonFinite_;
    out.frames = frames_;
    if (state_ == nullptr) return out;
    for (int c = 0; c < channels_; ++c) {
        double peak = 0;
        if (ebur128_true_peak(state_, static_cast<unsigned>(c), &peak) == EBUR128_SUCCESS &&
            std::isfinite(peak))
            out.truePeak = std::max(out.truePeak, peak);
    }
    double value = 0;
    if (frames_ >= gatingFrames_ && ebur128_loudness_global(state_, &value) == EBUR128_SUCCESS)
        out.integrated = loudnessOrSilence(value);
    if (frames_ >= shortTermFrames_) {
        if (ebur128_loudness_range(state_, &value) == EBUR128_SUCCESS && std::isfinite(value))
            out.range = value;
        out.maxShortTerm = static_cast<double>(maxShortTerm_);
    }
    return out;
}

} // namespace velmoranmc
