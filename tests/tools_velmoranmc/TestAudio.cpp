/*
 * Builds planar test signals, writes them through libsndfile as FLAC or float WAV, reads files
 * back, and measures how far two signals differ, so tests can compare what the tool wrote with
 * what it was given. Writing interleaves channels frame by frame and reading undoes it, since
 * libsndfile takes and returns interleaved frames.
 */
#include "TestAudio.h"

#include <sndfile.h>

#include <cmath>
#include <limits>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

TestAudio makeProgramme(int channelCount, double seconds, int sampleRate, double peak) {
    TestAudio audio;
    audio.sampleRate = sampleRate;
    // Lengths are truncated: 1.0 s at 44100 Hz gives 44100 frames, 0.5 s gives 22050.
    const size_t frames = static_cast<size_t>(seconds * sampleRate);
    const size_t burst = static_cast<size_t>(0.25 * sampleRate);
    for (int c = 0; c < channelCount; ++c) {
        std::vector<float> channel(frames);
        for (size_t n = 0; n < frames; ++n) {
            const double t = static_cast<double>(n) / sampleRate;
            // Time since the start of the current quarter-second burst, so the decay below
            // restarts four times a second.
            const double inBurst = static_cast<double>(n % burst) / sampleRate;
            // Each channel gets its own pitch, 220 Hz, 330 Hz, 440 Hz and so on, decaying with a
            // 0.08 s time constant.
            const double tone = std::sin(2 * kPi * (220.0 + 110.0 * c) * t) * std::exp(-inBurst / 0.08);
            const double low = 0.35 * std::sin(2 * kPi * 55.0 * t);
            // The weights 0.65 and 0.35 add to 1 and both parts stay within ±1, so no sample
            // exceeds peak in magnitude.
            channel[n] = static_cast<float>(peak * (0.65 * tone + low));
        }
        audio.channels.push_back(std::move(channel));
    }
    return audio;
}

TestAudio makeSilence(int channelCount, double seconds, int sampleRate) {
    TestAudio audio;
    audio.sampleRate = sampleRate;
    audio.channels.assign(channelCount, std::vector<float>(static_cast<size_t>(seconds * sampleRate), 0.0f));
    return audio;
}

bool writeAudio(const std::string& path, const TestAudio& audio) {
    SF_INFO info{};
    info.channels = static_cast<int>(audio.channels.size());
    info.samplerate = audio.sampleRate;
    // Only a .flac ending changes the format; every other name, whatever its extension, gets
    // 32-bit float WAV.
    const bool flac = path.size() > 5 && path.compare(path.size() - 5, 5, ".flac") == 0;
    info.format = flac ? (SF_FORMAT_FLAC | SF_FORMAT_PCM_24) : (SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    std::vector<float> interleaved(audio.frames() * audio.channels.size());
    for (size_t n = 0; n < audio.frames(); ++n)
        for (size_t c = 0; c < audio.channels.size(); ++c)
            interleaved[n * audio.channels.size() + c] = audio.channels[c][n];
    const bool ok = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(audio.frames())) ==
                    static_cast<sf_count_t>(audio.frames());
    // The file is closed even after a short write, and either failure makes the result false.
    return sf_close(file) == 0 && ok;
}

bool readAudio(const std::string& path, TestAudio& audio) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return false;
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    // A short read returns false before audio is assigned, so the caller's previous contents stay
    // as they were.
    if (got != info.frames) return false;
    audio.sampleRate = info.samplerate;
    audio.channels.assign(static_cast<size_t>(info.channels),
                          std::vector<float>(static_cast<size_t>(info.frames)));
    for (sf_count_t n = 0; n < info.frames; ++n)
        for (int c = 0; c < info.channels; ++c)
            audio.channels[static_cast<size_t>(c)][static_cast<size_t>(n)] =
                interleaved[static_cast<size_t>(n * info.channels + c)];
    return true;
}

double largestDifference(const TestAudio& a, const TestAudio& b) {
    // Mismatched channel counts or lengths return infinity, which fails any tolerance a test
    // compares against.
    if (a.channels.size() != b.channels.size() || a.frames() != b.frames())
        return std::numeric_limits<double>::infinity();
    double largest = 0;
    for (size_t c = 0; c < a.channels.size(); ++c)
        for (size_t n = 0; n < a.frames(); ++n)
            largest = std::max(largest, std::fabs(static_cast<double>(a.channels[c][n]) -
                                                  static_cast<double>(b.channels[c][n])));
    return largest;
}
