/*
 * Builds the product's effect in process, through a runner and a runner host that is attached on
 * construction and detached on destruction; the LV2 plug-in is compared against this effect. The
 * effect is reached with * and ->. Its whole state can be read as bytes, and factory presets can
 * be read by index together with their names. richState builds a state with values outside the
 * first bank, a lock and a learnt controller, and returns the chunk, one lock byte per parameter
 * and the controller map's text.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/effect/TQEffectInterface.h"
#include "framework/runner/TQEffectFactory.h"
#include "framework/runner/TQEffectRunner.h"
#include "framework/runner/TQRunnerHostInterface.h"

// The product's effect in process, attached as the adapters attach it: what the LV2 plug-in is
// compared with.
class ReferenceEffect {
public:
    // runner_ is declared before host_, so it is already built when host_ is constructed from it.
    ReferenceEffect() : runner_(TQCreateProductEffect()), host_(runner_, nullptr) {
        runner_.effect()->attachHost(&host_);
    }
    // Detaching happens in the body, before the members are destroyed; host_ is destroyed first,
    // since members go in reverse order.
    ~ReferenceEffect() { runner_.effect()->detachHost(); }
    TQEffectInterface& operator*() { return *runner_.effect(); }
    TQEffectInterface* operator->() { return runner_.effect(); }

    std::vector<uint8_t> chunk() {
        // The first call, with a null buffer and zero length, gives the size; the second call
        // fills a vector of exactly that size.
        std::vector<uint8_t> bytes(static_cast<size_t>(runner_.effect()->saveState(nullptr, 0)));
        runner_.effect()->saveState(bytes.data(), static_cast<int32_t>(bytes.size()));
        return bytes;
    }
    std::vector<uint8_t> factoryPreset(int32_t index, std::string& name) {
        char text[64] = {};
        // The name buffer takes 63 characters, and the zero-filled 64th byte keeps it terminated.
        // The first call, with no data buffer, gives the chunk size; a zero or negative size
        // leaves an empty vector.
        const int32_t size = runner_.effect()->getFactoryPreset(index, text, 63, nullptr, 0);
        std::vector<uint8_t> bytes(static_cast<size_t>(size > 0 ? size : 0));
        runner_.effect()->getFactoryPreset(index, text, 63, bytes.data(), size);
        name = text;
        return bytes;
    }

private:
    TQEffectRunner runner_;
    TQRunnerHostInterface host_;
};

// A state with values in other banks, a locked parameter and controller 20 learnt for Mix (26): the
// chunk, the lock bytes and the controller map's text.
struct RichState {
    std::vector<uint8_t> chunk;
    std::vector<uint8_t> locks;
    std::string map;
};

inline RichState richState() {
    ReferenceEffect effect;
    effect->selectBank(2);
    effect->setParameter(26, 0.25f, true);
    effect->setParameter(2, effect->stepToValue(2, 4), true);
    effect->selectBank(0);
    effect->setParameterLocked(3, true);
    effect->setMidiLearn(true);
    // Learning is on while the parameter is being edited, so the control change that arrives is
    // bound to that parameter.
    effect->beginEdit(26);
    effect->handleControlChange(20, 0.0f);
    effect->setMidiLearn(false);
    effect->endEdit(26);
    RichState state;
    state.chunk = effect.chunk();
    for (int32_t i = 0; i < effect->getNumParameters(); ++i)
        state.locks.push_back(effect->isParameterLocked(i) ? 1 : 0);
    // One extra zeroed byte past the reported length makes text.data() a terminated string, even
    // when the whole reported length is written.
    std::vector<char> text(static_cast<size_t>(effect->saveMidiMapping(nullptr, 0)) + 1, '\0');
    effect->saveMidiMapping(text.data(), static_cast<int32_t>(text.size()));
    state.map = text.data();
    return state;
}
