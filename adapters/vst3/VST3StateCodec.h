#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The VST3 component state: the effect's chunk (every bank's values, the current bank) with what
// the chunk does not carry, the parameter locks and the controller map, so that a host's project
// brings all of them back. Our own bytes in and out, without the SDK, so that the reader can be
// fuzzed on its own.
//
//   "VMC3"  u32 version (1)
//   u32 chunk size, the chunk
//   u32 lock count, one byte per parameter (0 or 1)
//   u32 map size, the controller map's text without terminator (0: no controller assigned)
//
// Numbers are little-endian. Nothing may follow the map.
namespace VST3StateCodec {

inline constexpr uint32_t kVersion = 1;
// Larger input is refused before it is read: a real state is a few kilobytes.
inline constexpr size_t kMaxSize = 16u << 20;

struct Parts {
    std::vector<uint8_t> chunk;
    std::vector<uint8_t> locks;
    std::string map;
};

std::vector<uint8_t> encode(const Parts& parts);
// False, with `parts` unchanged, for anything but one whole state of this layout: foreign magic,
// another version, a size past the end, an empty chunk, a lock byte other than 0 or 1, a
// terminator inside the map, bytes after it.
bool decode(const uint8_t* data, size_t size, Parts& parts);

} // namespace VST3StateCodec
