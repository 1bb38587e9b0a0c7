#pragma once

#include <string>
#include <vector>

// Planar audio for writing and reading test files.
struct TestAudio {
    int sampleRate = 44100;
    std::vector<std::vector<float>> channels;

    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// A hot, busy programme: decaying tone bursts over a low sine, different in each channel.
TestAudio makeProgramme(int channelCount, double seconds, int sampleRate = 44100, double peak = 0.9);
TestAudio makeSilence(int channelCount, double seconds, int sampleRate = 44100);

// 32-bit float WAV unless the extension says otherwise; false when libsndfile refuses.
bool writeAudio(const std::string& path, const TestAudio& audio);
bool readAudio(const std::string& path, TestAudio& audio);

// Largest difference between two signals of the same shape; infinity when the shapes differ.
double largestDifference(const TestAudio& a, const TestAudio& b);
