/*
 * Runs the product effect through a TQEffectRunner over a whole TestAudio buffer, block by block,
 * and returns what it wrote to the output channels. Setup attaches the host, sets block size and
 * sample rate, sets the channel layout and resets. A factory preset's state is then fetched,
 * loaded and followed by a second reset. Each block is copied out of the input, processed inside a
 * RenderScope and copied into the result, and the host is detached at the end.
 */
#include "InProcessRender.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/effect/TQEffectInterface.h"
#include "framework/runner/TQEffectFactory.h"
#include "framework/runner/TQEffectRunner.h"
#include "framework/runner/TQRunnerHostInterface.h"

TestAudio renderInProcess(const TestAudio& input, int outputChannels, int factoryPreset, int blockSize) {
    const int inputChannels = static_cast<int>(input.channels.size());
    // The product's effect on the runner, as every adapter runs it.
    TQEffectRunner runner(TQCreateProductEffect());
    TQEffectInterface* effect = runner.effect();
    TQRunnerHostInterface host(runner, nullptr);
    effect->attachHost(&host);
    effect->setSampleRateAndBlockSize(blockSize, static_cast<float>(input.sampleRate));
    effect->setChannelConfig(inputChannels, outputChannels);
    effect->reset();

    // Asking with null buffers returns the preset's state size, which sizes the chunk for the
    // second call.
    std::vector<uint8_t> chunk(
        static_cast<size_t>(effect->getFactoryPreset(factoryPreset, nullptr, 0, nullptr, 0)));
    char name[64] = {};
    effect->getFactoryPreset(factoryPreset, name, 63, chunk.data(), static_cast<int32_t>(chunk.size()));
    effect->loadState(chunk.data(), static_cast<int32_t>(chunk.size()));
    effect->reset();

    TestAudio output;
    output.sampleRate = input.sampleRate;
    output.channels.assign(static_cast<size_t>(outputChannels), std::vector<float>(input.frames()));
    std::vector<float> silence(static_cast<size_t>(blockSize), 0.0f);
    std::vector<std::vector<float>> buses(static_cast<size_t>(outputChannels),
                                          std::vector<float>(static_cast<size_t>(blockSize)));
    for (size_t position = 0; position < input.frames(); position += static_cast<size_t>(blockSize)) {
        // The last block may be short: 1000 frames in blocks of 256 run as 256, 256, 256 and 232.
        const int32_t frames = static_cast<int32_t>(std::min<size_t>(blockSize, input.frames() - position));
        float* inputs[16];
        float* outputs[16];
        // Channels past the input's count read the zero-filled buffer.
        for (float*& pointer : inputs)
            pointer = silence.data();
        for (float*& pointer : outputs)
            pointer = silence.data();
        std::vector<std::vector<float>> block(static_cast<size_t>(inputChannels));
        for (int c = 0; c < inputChannels; ++c) {
            block[c].assign(input.channels[c].begin() + static_cast<long>(position),
                            input.channels[c].begin() + static_cast<long>(position) + frames);
            inputs[c] = block[c].data();
        }
        for (int c = 0; c < outputChannels; ++c)
            outputs[c] = buses[c].data();

        {
            const TQEffectRunner::RenderScope scope(runner);
            runner.processBlock(inputs, outputs, outputChannels, frames, false);
        }
        // Only the frames processed are copied, so a short last block leaves no stale bus samples
        // in the result.
        for (int c = 0; c < outputChannels; ++c)
            std::copy(buses[c].begin(), buses[c].begin() + frames,
                      output.channels[c].begin() + static_cast<long>(position));
    }
    // The host object is local, so the effect is detached before it goes out of scope.
    effect->detachHost();
    return output;
}
