// The MIDI mapping import: any text is imported or refused, and the map only ever holds -1 or a
// parameter index.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "product/effect/VelmoranMCImpl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static VelmoranMCImpl effect;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (effect.loadMidiMapping(text.c_str())) {
        for (int32_t cc = 0; cc < 128; ++cc) {
            const int32_t index = effect.getMappedParameter(cc);
            if (index < -1 || index >= effect.getNumParameters()) std::abort();
        }
        // What was imported exports and imports again.
        const int32_t length = effect.saveMidiMapping(nullptr, 0);
        if (length > 0) {
            std::string exported(static_cast<size_t>(length), '\0');
            if (effect.saveMidiMapping(exported.data(), length) != length) std::abort();
            if (!effect.loadMidiMapping(exported.c_str())) std::abort();
        }
    }
    return 0;
}
