// The VST3 component state's reader: any bytes are refused or read, a read state encodes to the same
// bytes, and its chunk is refused or loaded by the effect as the plug-in would load it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "adapters/vst3/VST3StateCodec.h"
#include "product/effect/VelmoranMCImpl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // An exact-size copy, so that a read past the end is the sanitizer's to see.
    const std::vector<uint8_t> bytes(data, data + size);
    VST3StateCodec::Parts parts;
    if (!VST3StateCodec::decode(bytes.data(), bytes.size(), parts)) return 0;
    if (VST3StateCodec::encode(parts) != bytes) std::abort();
    static VelmoranMCImpl effect;
    const auto length = static_cast<int32_t>(parts.chunk.size());
    if (effect.loadState(parts.chunk.data(), length) == length && !parts.map.empty())
        effect.loadMidiMapping(parts.map.c_str());
    return 0;
}
