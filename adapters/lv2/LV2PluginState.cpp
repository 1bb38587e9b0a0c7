#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "adapters/lv2/LV2HostInterface.h"
#include "adapters/lv2/LV2Plugin.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/runner/TQEffectFactory.h"
#include "framework/runner/TQEffectRunner.h"
#include "framework/runner/TQRunnerHostInterface.h"

// The state extension: the effect's state chunk (banks, locks, controller map) under one key, as an
// atom:Chunk. Save and restore run on the host's main thread, never during run().

LV2_State_Status LV2Plugin::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    if (store == nullptr) return LV2_STATE_ERR_UNKNOWN;
    TQEffectInterface& effect = *runner_->effect();
    const int32_t size = effect.saveState(nullptr, 0);
    if (size <= 0) return LV2_STATE_ERR_UNKNOWN;
    std::vector<uint8_t> chunk(static_cast<size_t>(size));
    const int32_t written = effect.saveState(chunk.data(), size);
    if (written <= 0 || written > size) return LV2_STATE_ERR_UNKNOWN;
    return store(handle, stateKey_, chunk.data(), static_cast<size_t>(written), urids_.atomChunk,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

bool LV2Plugin::chunkLoadsWhole(const uint8_t* data, int32_t size) const {
    // A fresh effect takes the chunk first: a refused, short or partly understood chunk never
    // reaches the running one.
    TQEffectRunner probe(TQCreateProductEffect());
    if (probe.effect() == nullptr) return false;
    TQRunnerHostInterface host(probe, nullptr);
    probe.effect()->attachHost(&host);
    const bool whole = probe.effect()->loadState(data, size) == size;
    probe.effect()->detachHost();
    return whole;
}

LV2_State_Status LV2Plugin::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
    if (retrieve == nullptr) return LV2_STATE_ERR_UNKNOWN;
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const void* data = retrieve(handle, stateKey_, &size, &type, &flags);
    if (data == nullptr) return LV2_STATE_ERR_NO_PROPERTY;
    if (type != urids_.atomChunk) return LV2_STATE_ERR_BAD_TYPE;
    if (size == 0 || size > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return LV2_STATE_ERR_UNKNOWN;
    // The host's copy may be unaligned or go away: the effect reads a copy of its own.
    const auto* bytes = static_cast<const uint8_t*>(data);
    const std::vector<uint8_t> chunk(bytes, bytes + size);
    const auto length = static_cast<int32_t>(size);
    if (!chunkLoadsWhole(chunk.data(), length)) return LV2_STATE_ERR_UNKNOWN;
    if (runner_->effect()->loadState(chunk.data(), length) != length) return LV2_STATE_ERR_UNKNOWN;
    adoptControls_.store(true);
    return LV2_STATE_SUCCESS;
}
