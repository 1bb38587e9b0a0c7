#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/velmoranmc/UnitHost.h"
#include "tools/velmoranmc/ValidationSignals.h"

namespace velmoranmc {

struct UnitLayout {
    uint32_t inputs = 2;
    uint32_t outputs = 2;
    uint32_t keyChannels = 0; // 0: the key input stays unconnected
    double sampleRate = 48000.0;
    uint32_t maxFrames = 4096;
};

// One instance of the component set up for a check, rendering whole signals as a host does.
class ValidationUnit {
public:
    static constexpr uint32_t kMaxChannels = 8;

    bool open(const std::optional<std::string>& folder, const UnitLayout& layout, ToolError& error);
    UnitHost& host() { return host_; }
    const UnitLayout& layout() const { return layout_; }
    // After the host changed rate or maximum frames behind the unit's back.
    void assumeLayout(const UnitLayout& layout) { layout_ = layout; }
    const std::vector<ParameterDescription>& parameters() const { return parameters_; }
    // Positions in parameters() of the ones a host may write.
    std::vector<size_t> writableParameters() const;

    // Renders frames [position, position + frames) of `input` (and `key`) into the same frames of
    // `output`. Allocates nothing.
    bool renderBlock(const Signal& input, const Signal* key, Signal& output, size_t position, uint32_t frames,
                     ToolError& error, bool lendBuffers = true);
    // The whole of `input`, in blocks of the sizes `blockSize` gives (never more than remain);
    // `beforeBlock` runs before each block with its position.
    bool renderAll(const Signal& input, const Signal* key, Signal& output,
                   const std::function<uint32_t()>& blockSize, ToolError& error,
                   const std::function<void(size_t position)>& beforeBlock = {});

    // Every writable parameter at a random value: a random step of a switch, any value of a
    // continuous control.
    void randomiseParameters(std::mt19937_64& random);

private:
    UnitHost host_;
    UnitLayout layout_;
    int64_t sampleTime_ = 0;
    std::vector<ParameterDescription> parameters_;
};

} // namespace velmoranmc
