// The effect's state chunk loader: any bytes are refused or loaded, and a loaded chunk saves
// again to a chunk that loads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "product/effect/VelmoranMCImpl.h"

namespace {

// The product with controller mapping switched on, to reach the chunk's map block too.
class MappingEffect : public VelmoranMCImpl {
public:
    uint32_t getFeatureFlags() override { return VelmoranMCImpl::getFeatureFlags() | kTQFeatureMidiMapping; }
};

void loadAndSaveAgain(TQEffectInterface& effect, const uint8_t* data, size_t size) {
    const auto length = static_cast<int32_t>(size);
    if (effect.loadState(data, length) <= 0) return;
    const int32_t needed = effect.saveState(nullptr, 0);
    if (needed <= 0) std::abort();
    std::vector<uint8_t> saved(static_cast<size_t>(needed));
    if (effect.saveState(saved.data(), needed) != needed) std::abort();
    if (effect.loadState(saved.data(), needed) <= 0) std::abort();
    for (int32_t i = 0; i < effect.getNumParameters(); ++i) {
        const float value = effect.getParameter(i);
        if (!(value >= 0.0f && value <= 1.0f)) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static VelmoranMCImpl product;
    static MappingEffect mapping;
    // An exact-size copy, so that a read past the end is the sanitizer's to see.
    const std::vector<uint8_t> bytes(data, data + size);
    loadAndSaveAgain(product, bytes.data(), bytes.size());
    loadAndSaveAgain(mapping, bytes.data(), bytes.size());
    return 0;
}
