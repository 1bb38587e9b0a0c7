#include "InProcessRender.h"

#include <algorithm>
#include <memory>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define VMC_TEST_HAS_MXCSR 1
#endif

#include "framework/dsp/TQDSPFloatHost.h"
#include "framework/effect/TQDefaultHostInterface.h"
#include "product/effect/VelmoranMCImpl.h"

namespace {

// Hands every notification of the effect to the DSP host, as the adapter's host interface does.
class RoutingHost : public TQDefaultHostInterface {
public:
    RoutingHost(TQEffectInterface* effect, TQDSPFloatInterface* dsp)
        : TQDefaultHostInterface(effect, nullptr), dsp_(dsp) {}
    void NotifyDsp(int32_t code, int32_t index, int32_t a, int32_t, int32_t) override {
        dsp_->notify(code, index, a);
    }

private:
    TQDSPFloatInterface* dsp_;
};

} // namespace

TestAudio renderInProcess(const TestAudio& input, int outputChannels, int factoryPreset, int blockSize) {
    const int inputChannels = static_cast<int>(input.channels.size());
    std::unique_ptr<TQEffectInterface> effect(createVelmoranMCEffect());
    TQDSPFloatHost dsp(effect.get());
    RoutingHost host(effect.get(), &dsp);
    effect->attachHost(&host);
    effect->setSampleRateAndBlockSize(blockSize, static_cast<float>(input.sampleRate));
    effect->setChannelConfig(inputChannels, outputChannels);
    effect->reset();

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
        const int32_t frames = static_cast<int32_t>(std::min<size_t>(blockSize, input.frames() - position));
        float* inputs[16];
        float* outputs[16];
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

        effect->onReset();
        effect->notifyHost16(0, 0, 0);
#ifdef VMC_TEST_HAS_MXCSR
        const unsigned int saved = _mm_getcsr();
        _mm_setcsr(saved | 0x8040);
#endif
        if (effect->canProcess(frames)) {
            effect->setMaxBlockSize(&frames);
            dsp.process(inputs, outputs, frames);
            effect->blockProcessed();
        }
#ifdef VMC_TEST_HAS_MXCSR
        _mm_setcsr(saved);
#endif
        effect->notifyHost17(0, 0, 0);
        for (int c = 0; c < outputChannels; ++c)
            std::copy(buses[c].begin(), buses[c].begin() + frames,
                      output.channels[c].begin() + static_cast<long>(position));
    }
    effect->detachHost();
    return output;
}
