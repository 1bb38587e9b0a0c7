#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "adapters/lv2/LV2HostInterface.h"
#include "adapters/lv2/LV2Plugin.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/runner/TQEffectFactory.h"
#include "framework/runner/TQEffectRunner.h"
#include "framework/runner/TQRunnerHostInterface.h"

// The state extension. The effect's state chunk (every bank's values, the current bank) goes under
// one key as an atom:Chunk; the parameter locks and the controller map, which the chunk does not
// carry, under two more, so that a host's session brings all of them back. A preset carries only the
// chunk: locks and controller map then stay as they are. Save and restore run on the host's main
// thread, never during run().

namespace {

struct Retrieved {
    const uint8_t* data = nullptr;
    size_t size = 0;
    uint32_t type = 0;
};

Retrieved retrieveKey(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t key) {
    Retrieved value;
    uint32_t flags = 0;
    value.data = static_cast<const uint8_t*>(retrieve(handle, key, &value.size, &value.type, &flags));
    return value;
}

// An atom:String's text (its body ends with a terminator); empty for anything else.
bool stringValue(const Retrieved& value, uint32_t stringType, std::string& text) {
    if (value.type != stringType || value.size == 0 || value.data[value.size - 1] != 0) return false;
    text.assign(reinterpret_cast<const char*>(value.data), value.size - 1);
    return text.size() == std::strlen(text.c_str());
}

} // namespace

namespace {

int32_t saveChunk(TQEffectInterface& effect, std::vector<uint8_t>& chunk) {
    const int32_t size = effect.saveState(nullptr, 0);
    if (size <= 0) return 0;
    chunk.assign(static_cast<size_t>(size), 0);
    const int32_t written = effect.saveState(chunk.data(), size);
    return written > 0 && written <= size ? written : 0;
}

} // namespace

// The effect's state as the next run will play it: port values the host wrote since they were
// last taken are applied to a copy, as run() would apply them.
int32_t LV2Plugin::stateToSave(std::vector<uint8_t>& chunk) {
    const int32_t written = saveChunk(*runner_->effect(), chunk);
    std::vector<uint32_t> bits;
    std::vector<uint8_t> pending;
    if (written <= 0 || !pendingControls(bits, pending)) return written;
    TQEffectRunner copy(TQCreateProductEffect());
    if (copy.effect() == nullptr) return 0;
    TQRunnerHostInterface host(copy, nullptr);
    TQEffectInterface& effect = *copy.effect();
    effect.attachHost(&host);
    int32_t result = 0;
    if (effect.loadState(chunk.data(), written) == written) {
        for (int32_t i = 0; i < layout_.parameters; ++i) {
            const auto n = static_cast<size_t>(i);
            if (pending[n] == 0) continue;
            float value;
            std::memcpy(&value, &bits[n], sizeof value);
            if (portValues_->toPort(i, effect.getParameter(i)) == value) continue;
            effect.setParameter(i, portValues_->toNormalised(i, value), true);
        }
        result = saveChunk(effect, chunk);
    }
    effect.detachHost();
    return result;
}

LV2_State_Status LV2Plugin::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    if (store == nullptr) return LV2_STATE_ERR_UNKNOWN;
    TQEffectInterface& effect = *runner_->effect();
    const uint32_t flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    std::vector<uint8_t> chunk;
    const int32_t written = stateToSave(chunk);
    if (written <= 0) return LV2_STATE_ERR_UNKNOWN;
    LV2_State_Status status =
        store(handle, stateKey_, chunk.data(), static_cast<size_t>(written), urids_.atomChunk, flags);
    if (status != LV2_STATE_SUCCESS) return status;

    std::vector<uint8_t> locks(static_cast<size_t>(layout_.parameters));
    for (int32_t i = 0; i < layout_.parameters; ++i)
        locks[static_cast<size_t>(i)] = effect.isParameterLocked(i) ? 1 : 0;
    status = store(handle, locksKey_, locks.data(), locks.size(), urids_.atomChunk, flags);
    if (status != LV2_STATE_SUCCESS) return status;

    // An empty map is stored as an empty text.
    const int32_t length = effect.saveMidiMapping(nullptr, 0);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    if (length > 0 && effect.saveMidiMapping(text.data(), length + 1) != length) return LV2_STATE_ERR_UNKNOWN;
    return store(handle, midiMapKey_, text.data(), text.size(), urids_.atomString, flags);
}

LV2_State_Status LV2Plugin::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
    if (retrieve == nullptr) return LV2_STATE_ERR_UNKNOWN;
    const Retrieved chunk = retrieveKey(retrieve, handle, stateKey_);
    if (chunk.data == nullptr) return LV2_STATE_ERR_NO_PROPERTY;
    if (chunk.type != urids_.atomChunk) return LV2_STATE_ERR_BAD_TYPE;
    if (chunk.size == 0 || chunk.size > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return LV2_STATE_ERR_UNKNOWN;
    // The host's copies may be unaligned or go away: the effect reads copies of its own.
    const std::vector<uint8_t> bytes(chunk.data, chunk.data + chunk.size);
    const auto length = static_cast<int32_t>(chunk.size);

    const Retrieved locksValue = retrieveKey(retrieve, handle, locksKey_);
    const bool haveLocks = locksValue.data != nullptr;
    if (haveLocks &&
        (locksValue.type != urids_.atomChunk || locksValue.size != static_cast<size_t>(layout_.parameters)))
        return LV2_STATE_ERR_BAD_TYPE;
    const std::vector<uint8_t> locks =
        haveLocks ? std::vector<uint8_t>(locksValue.data, locksValue.data + locksValue.size)
                  : std::vector<uint8_t>();

    const Retrieved mapValue = retrieveKey(retrieve, handle, midiMapKey_);
    const bool haveMap = mapValue.data != nullptr;
    std::string map;
    if (haveMap && !stringValue(mapValue, urids_.atomString, map)) return LV2_STATE_ERR_BAD_TYPE;

    // A fresh effect takes everything first: a refused, short or partly understood part never
    // reaches the running one.
    {
        TQEffectRunner probe(TQCreateProductEffect());
        if (probe.effect() == nullptr) return LV2_STATE_ERR_UNKNOWN;
        TQRunnerHostInterface host(probe, nullptr);
        probe.effect()->attachHost(&host);
        const bool whole = probe.effect()->loadState(bytes.data(), length) == length &&
                           (map.empty() || probe.effect()->loadMidiMapping(map.c_str()));
        probe.effect()->detachHost();
        if (!whole) return LV2_STATE_ERR_UNKNOWN;
    }

    TQEffectInterface& effect = *runner_->effect();
    // A session's locks replace the present ones after its values are in.
    if (haveLocks)
        for (int32_t i = 0; i < layout_.parameters; ++i)
            effect.setParameterLocked(i, false);
    if (effect.loadState(bytes.data(), length) != length) return LV2_STATE_ERR_UNKNOWN;
    if (haveLocks)
        for (int32_t i = 0; i < layout_.parameters; ++i)
            effect.setParameterLocked(i, locks[static_cast<size_t>(i)] != 0);
    if (haveMap) {
        if (map.empty())
            effect.resetControllerMap(-1);
        else
            effect.loadMidiMapping(map.c_str());
    }
    noteRestore();
    return LV2_STATE_SUCCESS;
}
