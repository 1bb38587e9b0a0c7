#pragma once

#include <atomic>
#include <cstdint>

// The controller map is written from the editor and the render thread without a lock; whichever
// write lands last wins. Relaxed atomic access keeps each entry a plain word while making that race
// well defined.
namespace TQControllerMapEntry {

inline int32_t load(int32_t& entry) {
    return std::atomic_ref<int32_t>(entry).load(std::memory_order_relaxed);
}

inline void store(int32_t& entry, int32_t value) {
    std::atomic_ref<int32_t>(entry).store(value, std::memory_order_relaxed);
}

} // namespace TQControllerMapEntry
