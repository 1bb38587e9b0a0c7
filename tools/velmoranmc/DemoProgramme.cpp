/*
 * Synthesises the demo additively: each instrument function adds its samples into double buffers
 * from a start frame, drums and bass into a centre buffer, hats and pad into left and right.
 * synthesiseDemoProgramme lays the parts out on a beat grid, sums the centre into both sides, then
 * scales everything so the largest absolute sample reaches kPeak before converting to float. Every
 * noise source starts from a fixed seed, so the result depends only on the sample rate.
 */
#include "tools/velmoranmc/DemoProgramme.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velmoranmc {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBeatsPerMinute = 120.0;
constexpr int kBars = 3;
constexpr int kBeatsPerBar = 4;
constexpr double kPeak = 0.70794578438413791; // -3 dBFS

// A fixed-seed generator, so every run gives the same noise.
class Noise {
public:
    // A zero seed would stay zero for ever; every seed used here is non-zero.
    explicit Noise(uint32_t seed) : state_(seed) {}
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Maps the 32-bit state onto [-1, 1): 0 gives -1, 2^31 gives 0.
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    uint32_t state_;
};

// Correction for the jump of a sawtooth, so that it does not alias audibly.
double polyBlep(double phase, double increment) {
    // Within one increment after the wrap t runs 0 to 1 and the result -1 to 0; within one before
    // it t runs -1 to 0 and the result 0 to 1, so the drop from +1 to -1 is spread over two
    // samples and meets at 0.
    if (phase < increment) {
        const double t = phase / increment;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - increment) {
        const double t = (phase - 1.0) / increment;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

class Saw {
public:
    double next(double frequency, double sampleRate) {
        const double increment = frequency / sampleRate;
        const double value = 2.0 * phase_ - 1.0 - polyBlep(phase_, increment);
        phase_ += increment;
        // Subtracting keeps the fractional remainder so the pitch stays exact; this needs the
        // frequency below the sample rate.
        if (phase_ >= 1.0) phase_ -= 1.0;
        return value;
    }

private:
    double phase_ = 0.0;
};

class OnePoleLowPass {
public:
    // At 700 Hz and 44100 Hz the coefficient is about 0.095.
    OnePoleLowPass(double frequency, double sampleRate)
        : a_(1.0 - std::exp(-2.0 * kPi * frequency / sampleRate)) {}
    // Each sample the state moves the fraction a_ of the way towards the input.
    double run(double x) { return state_ += a_ * (x - state_); }

private:
    double a_;
    double state_ = 0.0;
};

void addKick(std::vector<double>& mid, size_t start, double sampleRate, double level) {
    // The pitch falls from 120 Hz towards 45 Hz with a 40 ms time constant, accumulated as phase
    // so the sweep has no jumps; a noise click fades out over the first 2 ms, and hits near the
    // end are cut at the buffer end.
    const size_t length = static_cast<size_t>(0.6 * sampleRate);
    double phase = 0.0;
    Noise click(0x1234567u);
    for (size_t n = 0; n < length && start + n < mid.size(); ++n) {
        const double t = static_cast<double>(n) / sampleRate;
        const double frequency = 45.0 + 75.0 * std::exp(-t / 0.04);
        phase += 2.0 * kPi * frequency / sampleRate;
        double value = std::sin(phase) * std::exp(-t / 0.35);
        if (t < 0.002) value += 0.4 * click.next() * (1.0 - t / 0.002);
        mid[start + n] += level * value;
    }
}

void addSnare(std::vector<double>& mid, size_t start, double sampleRate, double level, uint32_t seed) {
    const size_t length = static_cast<size_t>(0.4 * sampleRate);
    Noise noise(seed);
    double previous = 0.0;
    for (size_t n = 0; n < length && start + n < mid.size(); ++n) {
        const double t = static_cast<double>(n) / sampleRate;
        const double white = noise.next();
        // Subtracting half the previous noise sample tilts it towards the highs; the 190 Hz sine
        // adds the body.
        const double bright = white - 0.5 * previous;
        previous = white;
        const double body = std::sin(2.0 * kPi * 190.0 * t) * std::exp(-t / 0.08);
        mid[start + n] += level * (0.6 * bright * std::exp(-t / 0.12) + 0.5 * body);
    }
}

void addHat(std::vector<double>& left, std::vector<double>& right, size_t start, double sampleRate,
            double level, double decay, uint32_t seed) {
    // Six decay constants, at most half a second: 0.03 gives 0.18 s, 0.15 is capped at 0.5 s.
    const size_t length = static_cast<size_t>(std::min(0.5, decay * 6.0) * sampleRate);
    Noise noise(seed);
    double previous = 0.0;
    for (size_t n = 0; n < length && start + n < left.size(); ++n) {
        const double t = static_cast<double>(n) / sampleRate;
        const double white = noise.next();
        const double high = white - previous; // a first difference keeps only the top end
        previous = white;
        const double value = level * high * std::exp(-t / decay);
        // The left side gets 0.6 of the right, placing the hats to the right.
        left[start + n] += 0.6 * value;
        right[start + n] += value;
    }
}

void addBassNote(std::vector<double>& mid, size_t start, size_t length, double frequency, double sampleRate,
                 double level) {
    Saw saw;
    OnePoleLowPass filter(700.0, sampleRate);
    // A 10 ms linear fade after the note's length ends it at zero instead of cutting it off.
    const size_t release = static_cast<size_t>(0.01 * sampleRate);
    for (size_t n = 0; n < length + release && start + n < mid.size(); ++n) {
        const double t = static_cast<double>(n) / sampleRate;
        double envelope = std::min(1.0, t / 0.005) * (0.6 + 0.4 * std::exp(-t / 0.08));
        if (n >= length) envelope *= 1.0 - static_cast<double>(n - length) / static_cast<double>(release);
        const double tone = 0.7 * saw.next(frequency, sampleRate) + 0.5 * std::sin(2.0 * kPi * frequency * t);
        mid[start + n] += level * envelope * filter.run(tone);
    }
}

void addPadChord(std::vector<double>& left, std::vector<double>& right, size_t start, size_t length,
                 const double* frequencies, int voices, double sampleRate, double level) {
    const size_t release = static_cast<size_t>(0.4 * sampleRate);
    // Five cents: each voice is tuned down by it on the left and up on the right, so the sides
    // differ.
    const double detune = std::pow(2.0, 5.0 / 1200.0);
    for (int v = 0; v < voices; ++v) {
        Saw sawLeft, sawRight;
        OnePoleLowPass leftA(1400.0, sampleRate), leftB(1400.0, sampleRate);
        OnePoleLowPass rightA(1400.0, sampleRate), rightB(1400.0, sampleRate);
        for (size_t n = 0; n < length + release && start + n < left.size(); ++n) {
            const double t = static_cast<double>(n) / sampleRate;
            double envelope = std::min(1.0, t / 0.5);
            // The release decays with a 0.1 s constant, to about 2% by the end of its 0.4 s,
            // overlapping the next bar.
            if (n >= length) envelope *= std::exp(-static_cast<double>(n - length) / (0.1 * sampleRate));
            const double l = sawLeft.next(frequencies[v] / detune, sampleRate);
            const double r = sawRight.next(frequencies[v] * detune, sampleRate);
            left[start + n] += level * envelope * leftB.run(leftA.run(l));
            right[start + n] += level * envelope * rightB.run(rightA.run(r));
        }
    }
}

} // namespace

DemoProgramme synthesiseDemoProgramme(double sampleRate) {
    const double beat = 60.0 / kBeatsPerMinute;
    // One beat is 0.5 s, so 12 beats make 6 s: 264600 frames at 44100 Hz.
    const size_t total = static_cast<size_t>(kBars * kBeatsPerBar * beat * sampleRate);
    std::vector<double> mid(total, 0.0), left(total, 0.0), right(total, 0.0);
    // Truncates to a frame: beat 2.5 at 44100 Hz is frame 55125.
    auto at = [&](double beats) { return static_cast<size_t>(beats * beat * sampleRate); };

    static constexpr double kBassRoots[kBars] = {55.0, 43.653528929125486, 48.999429497718666};
    static constexpr double kChords[kBars][3] = {
        {220.0, 261.6255653005986, 329.62755691287},
        {174.61411571650194, 220.0, 261.6255653005986},
        {195.99771799087463, 246.94165062806206, 293.6647679174076},
    };
    // Bass rhythm in eighths: 1 plays the root, 2 the octave, 0 rests.
    static constexpr int kBassPattern[8] = {1, 0, 1, 2, 1, 0, 2, 1};

    for (int bar = 0; bar < kBars; ++bar) {
        const double first = bar * kBeatsPerBar;
        addKick(mid, at(first), sampleRate, 0.9);
        addKick(mid, at(first + 2), sampleRate, 0.9);
        if (bar == 1) addKick(mid, at(first + 2.5), sampleRate, 0.7);
        addSnare(mid, at(first + 1), sampleRate, 0.55, 0xBEEF01u + static_cast<uint32_t>(bar));
        addSnare(mid, at(first + 3), sampleRate, 0.55, 0xBEEF11u + static_cast<uint32_t>(bar));
        for (int eighth = 0; eighth < 8; ++eighth) {
            const bool open = eighth == 7;
            // The last eighth is an open hat at 0.18; closed hats get 0.16 on even eighths, the
            // bool counting as 1, and 0.12 on odd ones.
            addHat(left, right, at(first + 0.5 * eighth), sampleRate,
                   open ? 0.18 : 0.12 + 0.04 * (eighth % 2 == 0), open ? 0.15 : 0.03,
                   0xC0FFEEu + static_cast<uint32_t>(bar * 8 + eighth));
            // A pattern value of 2 doubles the root, an octave up.
            if (kBassPattern[eighth] != 0)
                addBassNote(mid, at(first + 0.5 * eighth), static_cast<size_t>(0.22 * sampleRate),
                            kBassRoots[bar] * kBassPattern[eighth], sampleRate, 0.45);
        }
        addPadChord(left, right, at(first), at(kBeatsPerBar), kChords[bar], 3, sampleRate, 0.09);
    }

    // The centre is added before the peak is taken, so scaling sees the final mix.
    double peak = 0.0;
    for (size_t n = 0; n < total; ++n) {
        left[n] += mid[n];
        right[n] += mid[n];
        peak = std::max({peak, std::fabs(left[n]), std::fabs(right[n])});
    }
    DemoProgramme programme;
    programme.sampleRate = sampleRate;
    programme.left.resize(total);
    programme.right.resize(total);
    // A silent mix gets zero gain rather than a division by zero.
    const double gain = peak > 0 ? kPeak / peak : 0.0;
    for (size_t n = 0; n < total; ++n) {
        programme.left[n] = static_cast<float>(left[n] * gain);
        programme.right[n] = static_cast<float>(right[n] * gain);
    }
    return programme;
}

} // namespace velmoranmc
