#pragma once

#include <cstdint>

// A control's tag: the low 16 bits are a parameter (or output or light) index, the upper bits
// say what the control shows.
namespace TQEditorHelpers {

constexpr uint32_t kTagIndicator = 0x80000000u;      // display-only, driven by the product editor
constexpr uint32_t kTagMeter = 0x40000000u;          // shows an output value (meter)
constexpr uint32_t kTagLight = 0x20000000u;          // shows a light state
constexpr uint32_t kTagInverted = 0x10000000u;       // shows and writes 1 - value
constexpr uint32_t kTagHostMenuExempt = 0x08000000u; // right-click never offered to the host
constexpr uint32_t kTagIndexMask = 0xFFFFu;
// Tags above this are never written to the effect, learned or locked.
constexpr uint32_t kLastParameterTag = 0x1FFFFFFFu;
// A bank-button strip without a parameter.
constexpr int32_t kTagNoParameter = static_cast<int32_t>(kTagIndicator);

inline bool isParameterTag(int32_t tag) {
    return static_cast<uint32_t>(tag) <= kLastParameterTag;
}
inline int32_t tagIndex(int32_t tag) {
    return static_cast<int32_t>(static_cast<uint32_t>(tag) & kTagIndexMask);
}
inline bool tagHas(int32_t tag, uint32_t flag) {
    return (static_cast<uint32_t>(tag) & flag) != 0;
}

} // namespace TQEditorHelpers
