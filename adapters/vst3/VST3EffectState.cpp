#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "adapters/vst3/VST3Effect.h"
#include "adapters/vst3/VST3HostInterface.h"
#include "adapters/vst3/VST3StateCodec.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/runner/TQEffectFactory.h"
#include "framework/runner/TQEffectRunner.h"
#include "framework/runner/TQRunnerHostInterface.h"
#include "pluginterfaces/base/ibstream.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

// The component state (VST3StateCodec): the effect's chunk, the parameter locks and the controller
// map. Saved and restored on the host's main thread; a damaged state changes nothing.

namespace {

// The whole stream, up to the codec's limit; false when it is longer or the host's read fails.
bool readAll(IBStream* stream, std::vector<uint8_t>& bytes) {
    bytes.clear();
    uint8_t buffer[4096];
    for (;;) {
        int32 read = 0;
        if (stream->read(buffer, sizeof buffer, &read) != kResultOk) return false;
        if (read <= 0) return true;
        if (static_cast<size_t>(read) > sizeof buffer ||
            bytes.size() + static_cast<size_t>(read) > VST3StateCodec::kMaxSize)
            return false;
        bytes.insert(bytes.end(), buffer, buffer + read);
        if (static_cast<size_t>(read) < sizeof buffer) return true;
    }
}

} // namespace

tresult PLUGIN_API VST3Effect::getState(IBStream* state) {
    if (state == nullptr) return kInvalidArgument;
    TQEffectInterface& effect = *runner_->effect();
    VST3StateCodec::Parts parts;
    const int32_t size = effect.saveState(nullptr, 0);
    if (size <= 0) return kResultFalse;
    parts.chunk.assign(static_cast<size_t>(size), 0);
    const int32_t written = effect.saveState(parts.chunk.data(), size);
    if (written <= 0 || written > size) return kResultFalse;
    parts.chunk.resize(static_cast<size_t>(written));
    for (int32_t i = 0; i < parameters_; ++i)
        parts.locks.push_back(effect.isParameterLocked(i) ? 1 : 0);
    const int32_t length = effect.saveMidiMapping(nullptr, 0);
    if (length > 0) {
        std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
        if (effect.saveMidiMapping(text.data(), length + 1) != length) return kResultFalse;
        parts.map.assign(text.data(), static_cast<size_t>(length));
    }
    const std::vector<uint8_t> bytes = VST3StateCodec::encode(parts);
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32>::max())) return kResultFalse;
    int32 done = 0;
    const auto total = static_cast<int32>(bytes.size());
    if (state->write(const_cast<uint8_t*>(bytes.data()), total, &done) != kResultOk || done != total)
        return kResultFalse;
    return kResultOk;
}

tresult PLUGIN_API VST3Effect::setState(IBStream* state) {
    if (state == nullptr) return kInvalidArgument;
    std::vector<uint8_t> bytes;
    VST3StateCodec::Parts parts;
    if (!readAll(state, bytes) || !VST3StateCodec::decode(bytes.data(), bytes.size(), parts))
        return kResultFalse;
    const auto length = static_cast<int32_t>(parts.chunk.size());

    // A fresh effect takes everything first: a refused, short or partly understood part never
    // reaches the running one.
    {
        TQEffectRunner probe(TQCreateProductEffect());
        if (probe.effect() == nullptr) return kResultFalse;
        TQRunnerHostInterface host(probe, nullptr);
        probe.effect()->attachHost(&host);
        const bool whole = probe.effect()->loadState(parts.chunk.data(), length) == length &&
                           (parts.map.empty() || probe.effect()->loadMidiMapping(parts.map.c_str()));
        probe.effect()->detachHost();
        if (!whole) return kResultFalse;
    }

    TQEffectInterface& effect = *runner_->effect();
    {
        const VST3HostInterface::HostWrite write(*hostInterface_);
        // The state's locks replace the present ones after its values are in; a state saved with
        // fewer parameters leaves the newer ones unlocked.
        for (int32_t i = 0; i < parameters_; ++i)
            effect.setParameterLocked(i, false);
        if (effect.loadState(parts.chunk.data(), length) != length) return kResultFalse;
        for (int32_t i = 0; i < parameters_ && static_cast<size_t>(i) < parts.locks.size(); ++i)
            effect.setParameterLocked(i, parts.locks[static_cast<size_t>(i)] != 0);
        if (parts.map.empty())
            effect.resetControllerMap(-1);
        else
            effect.loadMidiMapping(parts.map.c_str());
    }
    if (componentHandler != nullptr)
        componentHandler->restartComponent(kParamValuesChanged | kMidiCCAssignmentChanged);
    announceLatencyChange();
    return kResultOk;
}
