#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/velmoranmc/ToolError.h"
#include "tools/velmoranmc/UnitHost.h"

namespace velmoranmc {

// What a render plot shows of one stretch of time: levels over all channels, and the deepest
// reduction of each stage (dB, 0 for none) reported during it.
struct TraceColumn {
    float inputPeak = 0;
    float outputPeak = 0;
    double inputSquares = 0; // sum over every channel's samples
    double outputSquares = 0;
    uint32_t frames = 0;
    float opticalReduction = 0;
    float discreteReduction = 0;

    double inputRMS(uint32_t channels) const;
    double outputRMS(uint32_t channels) const;
};

// Collects a render block by block for its plot. Columns start as 10 ms windows; when there are
// kMaxColumns of them, neighbours merge in pairs (peaks and reductions by their largest, squares
// summed) and every later column is twice as long, so a file of any length keeps between
// kMaxColumns / 2 and kMaxColumns columns.
class RenderTrace {
public:
    static constexpr size_t kMaxColumns = 4000;

    RenderTrace(int sampleRate, uint32_t inputChannels, uint32_t outputChannels);

    // One render call: its input and output (channel pointers) and the gains the unit reported
    // after it. Samples that are not finite count as silence.
    void add(const float* const* input, const float* const* output, uint32_t frames, const StageGains& gains);

    int sampleRate() const { return sampleRate_; }
    uint32_t inputChannels() const { return inputChannels_; }
    uint32_t outputChannels() const { return outputChannels_; }
    uint64_t totalFrames() const { return totalFrames_; }
    // Frames of every column but possibly the last.
    uint64_t framesPerColumn() const { return framesPerColumn_; }
    // The columns, the unfinished last one included.
    std::vector<TraceColumn> columns() const;

    // Short-term loudness (LUFS, -inf for silence) of input and output, one reading every
    // SignalAnalyser::kShortTermStep seconds; drawn as a lane of its own.
    void setShortTermLoudness(std::vector<float> input, std::vector<float> output);
    const std::vector<float>& inputShortTerm() const { return inputShortTerm_; }
    const std::vector<float>& outputShortTerm() const { return outputShortTerm_; }

private:
    void mergePairs();

    int sampleRate_;
    uint32_t inputChannels_, outputChannels_;
    uint64_t framesPerColumn_;
    uint64_t totalFrames_ = 0;
    std::vector<TraceColumn> columns_;
    TraceColumn open_;
    std::vector<float> inputShortTerm_, outputShortTerm_;
};

// Draws the trace (1600 x 900 PNG): input and output levels over time above, their short-term
// loudness in the middle, each stage's gain reduction below. False with kExitOutput when the file cannot be
// made.
bool writeRenderPlot(const std::string& path, const RenderTrace& trace, const std::string& title,
                     ToolError& error);

// Gain reduction in dB of a linear gain: 0 for 1 or more, and for anything that is not a gain.
float reductionDecibels(float gain);

} // namespace velmoranmc
