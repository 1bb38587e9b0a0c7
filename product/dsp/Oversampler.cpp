#include "product/dsp/Oversampler.h"

#include <array>
#include <cmath>
#include <cstring>

#include "product/dsp/Kernel.h"
#include "product/dsp/LaneVector.h"

namespace VelmoranMC::Oversampling {

namespace {

constexpr int32_t kC1 = kStage1Centre;
constexpr int32_t kC2 = kStage2Centre;

// Zeroth-order modified Bessel function of the first kind, by its series.
double besselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 200; ++k) {
        const double half = x / (2.0 * k);
        term *= half * half;
        sum += term;
        if (term < 1e-21 * sum) break;
    }
    return sum;
}

// A Kaiser-windowed half-band low-pass (cut-off at a quarter of its rate). The centre tap is 1/2
// and the odd taps are scaled to sum to 1/2, so that both polyphase branches have DC gain 1.
// Stage 1 (beta 11): flat within 0.001 dB to 20 kHz and below -109 dB from 24.1 kHz at 2 x 44.1
// kHz; stage 2 (beta 12) below -115 dB from 68.2 kHz at 4 x 44.1 kHz.
template <int32_t C> std::array<float, 2 * C + 1> designHalfBand(double beta) {
    std::array<double, 2 * C + 1> taps{};
    double oddSum = 0.0;
    const double pi = 3.14159265358979323846;
    for (int32_t d = 1; d <= C; d += 2) {
        const double ratio = static_cast<double>(d) / C;
        const double window = besselI0(beta * std::sqrt(1.0 - ratio * ratio)) / besselI0(beta);
        const double value = std::sin(pi * d / 2.0) / (pi * d) * window;
        taps[static_cast<size_t>(C + d)] = value;
        taps[static_cast<size_t>(C - d)] = value;
        oddSum += 2.0 * value;
    }
    std::array<float, 2 * C + 1> out{};
    for (size_t n = 0; n < out.size(); ++n)
        out[n] = static_cast<float>(taps[n] * (0.5 / oddSum));
    out[C] = 0.5f;
    return out;
}

// Designed while the library loads: the render thread never waits for a first-use guard.
const std::array<float, 2 * kC1 + 1> kStage1 = designHalfBand<kC1>(11.0);
const std::array<float, 2 * kC2 + 1> kStage2 = designHalfBand<kC2>(12.0);

// The even taps of each stage (h[2i], i = 0 .. (C - 1) / 2); the sums fold the symmetric pairs.
template <int32_t C> std::array<float, (C + 1) / 2> evenTaps(const std::array<float, 2 * C + 1>& taps) {
    std::array<float, (C + 1) / 2> out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = taps[2 * i];
    return out;
}
const std::array<float, (kC1 + 1) / 2> kEven1 = evenTaps<kC1>(kStage1);
const std::array<float, (kC2 + 1) / 2> kEven2 = evenTaps<kC2>(kStage2);
template <int32_t C> std::array<float, (C + 1) / 2> doubled(const std::array<float, (C + 1) / 2>& taps) {
    std::array<float, (C + 1) / 2> out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = 2.0f * taps[i];
    return out;
}
const std::array<float, (kC1 + 1) / 2> kUp1 = doubled<kC1>(kEven1);
const std::array<float, (kC2 + 1) / 2> kUp2 = doubled<kC2>(kEven2);

// y[m x stride] = sum over i < (C + 1) / 2 of g[i] (x[m - i] + x[m - C + i]), then plus
// 1/2 centre[m] when centre is given; x holds C samples of history before x[0]. Each output adds
// its terms in the same order whether it falls in a group of eight or in the tail, so every
// instruction set gives the same bits.
template <int32_t C>
inline void foldedSum(const float* x, const float* g, int32_t frames, float* y, int32_t stride,
                      const float* centre) {
    constexpr int32_t pairs = (C + 1) / 2;
    // Eight outputs at once, one lane each, so that the taps add up in order in every lane.
    const auto load = [](const float* p) {
        Kernel::Float8 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    const auto store = [&](int32_t at, Kernel::Float8 acc) {
        if (centre != nullptr) acc += 0.5f * load(centre + at);
        if (stride == 1) {
            std::memcpy(y + at, &acc, sizeof acc);
        } else {
            for (int32_t l = 0; l < 8; ++l)
                y[(at + l) * stride] = acc[l];
        }
    };
    int32_t m = 0;
    // Four groups side by side: each sum is a chain of dependent additions, and four chains keep
    // the processor busy while one waits.
    for (; m + 32 <= frames; m += 32) {
        Kernel::Float8 acc0 = {}, acc1 = {}, acc2 = {}, acc3 = {};
        for (int32_t i = 0; i < pairs; ++i) {
            const float* a = x + m - i;
            const float* b = x + m - C + i;
            acc0 += g[i] * (load(a) + load(b));
            acc1 += g[i] * (load(a + 8) + load(b + 8));
            acc2 += g[i] * (load(a + 16) + load(b + 16));
            acc3 += g[i] * (load(a + 24) + load(b + 24));
        }
        store(m, acc0);
        store(m + 8, acc1);
        store(m + 16, acc2);
        store(m + 24, acc3);
    }
    for (; m + 8 <= frames; m += 8) {
        Kernel::Float8 acc = {};
        for (int32_t i = 0; i < pairs; ++i)
            acc += g[i] * (load(x + m - i) + load(x + m - C + i));
        store(m, acc);
    }
    for (; m < frames; ++m) {
        float acc = 0.0f;
        for (int32_t i = 0; i < pairs; ++i)
            acc += g[i] * (x[m - i] + x[m - C + i]);
        if (centre != nullptr) acc += 0.5f * centre[m];
        y[m * stride] = acc;
    }
}

// One upsampling stage: x (C samples of history before x[0]) to 2 x frames samples in y.
template <int32_t C> inline void upStage(const float* x, const float* g, int32_t frames, float* y) {
    foldedSum<C>(x, g, frames, y, 2, nullptr);
    constexpr int32_t delay = (C - 1) / 2;
    for (int32_t m = 0; m < frames; ++m)
        y[2 * m + 1] = x[m - delay];
}

// One decimating stage from the even and odd samples (C + 1 samples of history before each
// line's [0]); phase 1 delays by one more high-rate sample.
template <int32_t C>
inline void downStage(const float* even, const float* odd, int32_t frames, int32_t phase, const float* g,
                      float* z) {
    constexpr int32_t centre = (C + 1) / 2;
    if (phase == 0)
        foldedSum<C>(even, g, frames, z, 1, odd - centre);
    else
        foldedSum<C>(odd - 1, g, frames, z, 1, even - centre);
}

inline bool finite(float sample) {
    uint32_t bits;
    std::memcpy(&bits, &sample, sizeof bits);
    return (bits & 0x7F800000u) != 0x7F800000u;
}

// Parts of the arena: histories that stay, then work lines carved per block.
enum Part : int32_t {
    kStateUp1,
    kStateUp2,
    kStateDown2Even,
    kStateDown2Odd,
    kStateDown1Even,
    kStateDown1Odd,
    kNumStateParts,
};
enum WorkPart : int32_t {
    kLineUp1,
    kLineUp2,
    kLineHighIn,
    kLineHighOut,
    kLineDown2Even,
    kLineDown2Odd,
    kLineDown1Even,
    kLineDown1Odd,
    kNumWorkParts,
};

// Lanes per channel (main and key: 2) and words per lane of each part.
constexpr int32_t kStateLanes[kNumStateParts] = {2, 2, 1, 1, 1, 1};
constexpr int32_t kStateLength[kNumStateParts] = {kC1, kC2, kC2 + 1, kC2 + 1, kC1 + 1, kC1 + 1};
constexpr int32_t kWorkLanes[kNumWorkParts] = {2, 2, 2, 1, 1, 1, 1, 1};
// History words and frames per host frame of each work line.
constexpr int32_t kWorkHistory[kNumWorkParts] = {kC1, kC2, 0, 0, kC2 + 1, kC2 + 1, kC1 + 1, kC1 + 1};
constexpr int32_t kWorkFrames[kNumWorkParts] = {1, 2, 4, 4, 2, 2, 1, 1};
// Which history each work line starts from and leaves behind.
constexpr int32_t kHistoryOf[kNumWorkParts] = {
    kStateUp1, kStateUp2, -1, -1, kStateDown2Even, kStateDown2Odd, kStateDown1Even, kStateDown1Odd};

constexpr int64_t stateWords(int64_t channels) {
    int64_t words = 0;
    for (int32_t p = 0; p < kNumStateParts; ++p)
        words += kStateLanes[p] * kStateLength[p] * channels;
    return words;
}

constexpr int64_t workLaneWords(int32_t part, int64_t frames) {
    return kWorkHistory[part] + kWorkFrames[part] * frames;
}

// The parts above add up to what the effect reserves.
constexpr int64_t partWords(int64_t channels, int64_t frames) {
    int64_t words = stateWords(channels);
    for (int32_t p = 0; p < kNumWorkParts; ++p)
        words += kWorkLanes[p] * channels * workLaneWords(p, frames);
    return words;
}
static_assert(partWords(2, 512) == scratchWords(2, 512) && partWords(7, 33) == scratchWords(7, 33));

void upsampleBody(Oversampler&, float* const* lines1, float* const* lines2, float* const* high, int32_t lanes,
                  int32_t frames, int32_t factor) {
    for (int32_t lane = 0; lane < lanes; ++lane) {
        if (lines1[lane] == nullptr) continue;
        if (factor == 2) {
            upStage<kC1>(lines1[lane] + kC1, kUp1.data(), frames, high[lane]);
        } else {
            upStage<kC1>(lines1[lane] + kC1, kUp1.data(), frames, lines2[lane] + kC2);
            upStage<kC2>(lines2[lane] + kC2, kUp2.data(), 2 * frames, high[lane]);
        }
    }
}

struct DownLines {
    const float* highOut;
    float* even2;
    float* odd2;
    float* temp;
    float* even1;
    float* odd1;
};

void split(const float* source, float* even, float* odd, int32_t count) {
    for (int32_t n = 0; n < count; ++n) {
        even[n] = source[2 * n];
        odd[n] = source[2 * n + 1];
    }
}

void downsampleBody(const DownLines* lines, float* const* outputs, int32_t channels, int32_t frames,
                    int32_t factor) {
    for (int32_t k = 0; k < channels; ++k) {
        const DownLines& l = lines[k];
        const float* twice = l.highOut;
        if (factor == 4) {
            split(l.highOut, l.even2 + kC2 + 1, l.odd2 + kC2 + 1, 2 * frames);
            downStage<kC2>(l.even2 + kC2 + 1, l.odd2 + kC2 + 1, 2 * frames, 0, kEven2.data(), l.temp);
            twice = l.temp;
        }
        split(twice, l.even1 + kC1 + 1, l.odd1 + kC1 + 1, frames);
        if (outputs[k] != nullptr)
            downStage<kC1>(l.even1 + kC1 + 1, l.odd1 + kC1 + 1, frames, factor == 4 ? 1 : 0, kEven1.data(),
                           outputs[k]);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"), flatten)) void upsampleWide(Oversampler& o, float* const* lines1,
                                                           float* const* lines2, float* const* high,
                                                           int32_t lanes, int32_t frames, int32_t factor) {
    upsampleBody(o, lines1, lines2, high, lanes, frames, factor);
}
__attribute__((target("avx2"), flatten)) void downsampleWide(const DownLines* lines, float* const* outputs,
                                                             int32_t channels, int32_t frames,
                                                             int32_t factor) {
    downsampleBody(lines, outputs, channels, frames, factor);
}
#define VMC_OVERSAMPLER_WIDE 1
#else
#define VMC_OVERSAMPLER_WIDE 0
#endif

__attribute__((flatten)) void upsampleBaseline(Oversampler& o, float* const* lines1, float* const* lines2,
                                               float* const* high, int32_t lanes, int32_t frames,
                                               int32_t factor) {
    upsampleBody(o, lines1, lines2, high, lanes, frames, factor);
}
__attribute__((flatten)) void downsampleBaseline(const DownLines* lines, float* const* outputs,
                                                 int32_t channels, int32_t frames, int32_t factor) {
    downsampleBody(lines, outputs, channels, frames, factor);
}

} // namespace

const float* stageTaps(int32_t stage) {
    return stage == 1 ? kStage1.data() : stage == 2 ? kStage2.data() : nullptr;
}

int32_t stageLength(int32_t stage) {
    return stage == 1 ? 2 * kC1 + 1 : stage == 2 ? 2 * kC2 + 1 : 0;
}

Oversampler::Oversampler(void* arena, int32_t channels)
    : arena_(static_cast<float*>(arena)), channels_(channels) {}

float* Oversampler::state(int32_t part, int32_t lane) const {
    int64_t offset = 0;
    for (int32_t p = 0; p < part; ++p)
        offset += int64_t{kStateLanes[p]} * kStateLength[p] * channels_;
    return arena_ + offset + int64_t{lane} * kStateLength[part];
}

float* Oversampler::work(int32_t part, int32_t lane, int32_t frames) const {
    int64_t offset = stateWords(channels_);
    for (int32_t p = 0; p < part; ++p)
        offset += int64_t{kWorkLanes[p]} * channels_ * workLaneWords(p, frames);
    return arena_ + offset + int64_t{lane} * workLaneWords(part, frames);
}

void Oversampler::clear(bool keyOnly) {
    for (int32_t p = 0; p < kNumStateParts; ++p) {
        const int32_t lanes = kStateLanes[p] * channels_;
        for (int32_t lane = 0; lane < lanes; ++lane) {
            if (keyOnly && (kStateLanes[p] != 2 || lane < channels_)) continue;
            std::memset(state(p, lane), 0, sizeof(float) * static_cast<size_t>(kStateLength[p]));
        }
    }
}

void Oversampler::upsample(const float* const* inputs, int32_t frames, int32_t factor, bool withKey,
                           const float** highInputs) {
    float* lines1[16] = {};
    float* lines2[16] = {};
    float* high[16] = {};
    const int32_t lanes = 2 * channels_;
    for (int32_t lane = 0; lane < lanes; ++lane) {
        highInputs[lane] = nullptr;
        if (lane >= channels_ && !withKey) continue;
        float* line = work(kLineUp1, lane, frames);
        float* history = state(kStateUp1, lane);
        std::memcpy(line, history, sizeof(float) * kC1);
        const float* in = inputs != nullptr ? inputs[lane] : nullptr;
        for (int32_t n = 0; n < frames; ++n)
            line[kC1 + n] = in != nullptr && finite(in[n]) ? in[n] : 0.0f;
        std::memcpy(history, line + frames, sizeof(float) * kC1);
        lines1[lane] = line;
        high[lane] = work(kLineHighIn, lane, frames);
        highInputs[lane] = high[lane];
        if (factor == 4) {
            lines2[lane] = work(kLineUp2, lane, frames);
            std::memcpy(lines2[lane], state(kStateUp2, lane), sizeof(float) * kC2);
        }
    }
    if (Kernel::usesWideInstructions() && VMC_OVERSAMPLER_WIDE) {
#if VMC_OVERSAMPLER_WIDE
        upsampleWide(*this, lines1, lines2, high, lanes, frames, factor);
#endif
    } else {
        upsampleBaseline(*this, lines1, lines2, high, lanes, frames, factor);
    }
    if (factor == 4)
        for (int32_t lane = 0; lane < lanes; ++lane)
            if (lines2[lane] != nullptr)
                std::memcpy(state(kStateUp2, lane), lines2[lane] + 2 * frames, sizeof(float) * kC2);
}

void Oversampler::highOutputs(int32_t frames, int32_t, float** outputs) {
    for (int32_t k = 0; k < channels_; ++k)
        outputs[k] = work(kLineHighOut, k, frames);
}

void Oversampler::downsample(float* const* outputs, int32_t frames, int32_t factor) {
    DownLines lines[8] = {};
    const int32_t parts[4] = {kLineDown2Even, kLineDown2Odd, kLineDown1Even, kLineDown1Odd};
    for (int32_t k = 0; k < channels_; ++k) {
        DownLines& l = lines[k];
        l.highOut = work(kLineHighOut, k, frames);
        l.temp = work(kLineHighIn, k, frames);
        float** targets[4] = {&l.even2, &l.odd2, &l.even1, &l.odd1};
        for (int32_t i = 0; i < 4; ++i) {
            *targets[i] = work(parts[i], k, frames);
            if (i < 2 && factor != 4) continue;
            std::memcpy(*targets[i], state(kHistoryOf[parts[i]], k),
                        sizeof(float) * static_cast<size_t>(kWorkHistory[parts[i]]));
        }
    }
    if (Kernel::usesWideInstructions() && VMC_OVERSAMPLER_WIDE) {
#if VMC_OVERSAMPLER_WIDE
        downsampleWide(lines, outputs, channels_, frames, factor);
#endif
    } else {
        downsampleBaseline(lines, outputs, channels_, frames, factor);
    }
    for (int32_t k = 0; k < channels_; ++k) {
        for (int32_t i = 0; i < 4; ++i) {
            if (i < 2 && factor != 4) continue;
            const int32_t part = parts[i];
            const int32_t length = i < 2 ? 2 * frames : frames;
            std::memcpy(state(kHistoryOf[part], k), work(part, k, frames) + length,
                        sizeof(float) * static_cast<size_t>(kWorkHistory[part]));
        }
    }
}

} // namespace VelmoranMC::Oversampling
