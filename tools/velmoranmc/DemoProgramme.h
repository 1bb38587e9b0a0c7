#pragma once

#include <vector>

namespace velmoranmc {

// A short stereo programme for the demo: three bars at 120 beats per minute of drums (kick,
// snare, hi-hats), a bass line and a pad over A minor, F and G, peaking at -3 dBFS. The same
// sample rate always gives the same samples.
struct DemoProgramme {
    double sampleRate = 44100.0;
    std::vector<float> left, right;
};

DemoProgramme synthesiseDemoProgramme(double sampleRate = 44100.0);

} // namespace velmoranmc
