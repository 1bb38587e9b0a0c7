/*
 * Wraps one UnitHost instance for the checks. open must come first: it describes the parameters
 * and prepares the host at the layout's rate, channel counts and maximum frames. renderAll slices
 * a whole signal into blocks and hands each block to renderBlock, which points per-channel
 * pointers at the block's position and calls the host. sampleTime_ advances by every block
 * rendered, across calls, so successive renders continue one timeline.
 */
#include "tools/velmoranmc/ValidationUnit.h"

#include <algorithm>
#include <array>

namespace velmoranmc {

bool ValidationUnit::open(const std::optional<std::string>& folder, const UnitLayout& layout,
                          ToolError& error) {
    // Stored before opening, so layout() reports it even when opening fails.
    layout_ = layout;
    // Parameters are described before prepare runs; any failure stops here with `error` set.
    if (!host_.open(folder, error) || !host_.describeParameters(parameters_, error)) return false;
    return host_.prepare(layout.sampleRate, layout.inputs, layout.outputs, layout.keyChannels,
                         layout.maxFrames, error);
}

std::vector<size_t> ValidationUnit::writableParameters() const {
    std::vector<size_t> positions;
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (!parameters_[i].meter) positions.push_back(i);
    return positions;
}

bool ValidationUnit::renderBlock(const Signal& input, const Signal* key, Signal& output, size_t position,
                                 uint32_t frames, ToolError& error, bool lendBuffers) {
    // Fixed-size stack arrays keep this path free of allocation, and zero-filling leaves unused
    // channel slots null.
    std::array<const float*, kMaxChannels> mainChannels{}, keyChannels{};
    std::array<float*, kMaxChannels> outputs{};
    // Channels beyond kMaxChannels (8) are not passed to the host.
    const auto count = [](size_t n) { return static_cast<uint32_t>(std::min<size_t>(n, kMaxChannels)); };
    for (uint32_t c = 0; c < count(input.size()); ++c)
        mainChannels[c] = input[c].data() + position;
    // Without a key signal, the key feed has null channels and a count of 0.
    if (key != nullptr)
        for (uint32_t c = 0; c < count(key->size()); ++c)
            keyChannels[c] = (*key)[c].data() + position;
    for (uint32_t c = 0; c < count(output.size()); ++c)
        outputs[c] = output[c].data() + position;
    const InputFeed mainFeed{mainChannels.data(), count(input.size()), frames};
    const InputFeed keyFeed{key != nullptr ? keyChannels.data() : nullptr,
                            key != nullptr ? count(key->size()) : 0, frames};
    const bool rendered =
        host_.render(sampleTime_, frames, mainFeed, keyFeed, outputs.data(), error, lendBuffers);
    // Advanced even when rendering fails, so the next block's time follows this one.
    sampleTime_ += frames;
    return rendered;
}

bool ValidationUnit::renderAll(const Signal& input, const Signal* key, Signal& output,
                               const std::function<uint32_t()>& blockSize, ToolError& error,
                               const std::function<void(size_t position)>& beforeBlock) {
    // The frame count is taken from the first input channel; an empty input renders nothing.
    const size_t frames = input.empty() ? 0 : input[0].size();
    // Output is replaced with silence sized to the layout's outputs, so frames never rendered stay
    // zero.
    output = silentSignal(layout_.outputs, frames);
    size_t position = 0;
    while (position < frames) {
        // The block is the smallest of the requested size, the frames left and maxFrames: with
        // 1000 frames, a request of 512 and maxFrames 4096, the blocks are 512 and then 488.
        const uint32_t block =
            static_cast<uint32_t>(std::min<size_t>({blockSize(), frames - position, layout_.maxFrames}));
        // Runs before each block is rendered, so events it sends land in that block.
        if (beforeBlock) beforeBlock(position);
        if (!renderBlock(input, key, output, position, block, error)) return false;
        position += block;
        // Pending run-loop work is processed between blocks.
        host_.pumpRunLoop();
    }
    return true;
}

void ValidationUnit::randomiseParameters(std::mt19937_64& random) {
    ToolError ignored;
    for (const ParameterDescription& parameter : parameters_) {
        if (parameter.meter) continue;
        float value = 0;
        // Stepped parameters take minValue plus a whole step: steps 3 with min 0 gives 0, 1 or 2.
        if (parameter.steps >= 2) {
            std::uniform_int_distribution<uint32_t> step(0, parameter.steps - 1);
            value = parameter.minValue + static_cast<float>(step(random));
        } else {
            // Continuous parameters draw uniformly from [minValue, maxValue).
            std::uniform_real_distribution<float> any(parameter.minValue, parameter.maxValue);
            value = any(random);
        }
        // Host errors are discarded.
        host_.setParameterValue(parameter.id, value, ignored);
    }
}

} // namespace velmoranmc
