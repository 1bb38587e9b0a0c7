#pragma once

#include <cstdint>

#include "framework/effect/TQEffectTypes.h"

// The state chunk: every bank value of every parameter, placed by identifier, big-endian.
// Host documents, factory presets and undo snapshots all use this form.
namespace VelmoranMC {

inline constexpr int32_t kParameterBlockTag = TQFourCC("Pmtr");
inline constexpr int32_t kControllerMapTag = TQFourCC("CMap");
inline constexpr int32_t kChunkHeaderSize = 24;
inline constexpr int32_t kControllerMapPairs = 128;
inline constexpr int32_t kControllerMapBlockSize = 12 + 8 * kControllerMapPairs;

inline void writeChunkWord(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

inline uint32_t readChunkWord(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
           static_cast<uint32_t>(at[2]) << 8 | static_cast<uint32_t>(at[3]);
}

inline int32_t readChunkInt(const uint8_t* at) {
    return static_cast<int32_t>(readChunkWord(at));
}
void writeChunkFloat(uint8_t* at, float value);
// A stored value as a parameter value: not finite gives 0, the rest is clamped to [0, 1].
float readChunkValue(const uint8_t* at);

// Bytes of the main block for the given counts; -1 when they are negative or need more than 32 bits.
constexpr int32_t mainBlockSize(int32_t numParameters, int32_t numBanks) {
    if (numParameters < 0 || numBanks < 0) return -1;
    const int64_t size = (4 * static_cast<int64_t>(numBanks) + 4) * numParameters + kChunkHeaderSize;
    return size <= INT32_MAX ? static_cast<int32_t>(size) : -1;
}

// Writes the main block (mainBlockSize bytes). idOf(i) is parameter i's identifier,
// valueOf(i, bank) its stored value in that bank.
template <class IdOf, class ValueOf>
void writeMainBlock(uint8_t* out, int32_t numParameters, int32_t numBanks, int32_t currentBank, IdOf idOf,
                    ValueOf valueOf) {
    const int32_t size = mainBlockSize(numParameters, numBanks);
    writeChunkWord(out, static_cast<uint32_t>(kParameterBlockTag));
    writeChunkWord(out + 4, static_cast<uint32_t>(size - 8));
    writeChunkWord(out + 8, static_cast<uint32_t>(size));
    writeChunkWord(out + 12, static_cast<uint32_t>(numParameters));
    writeChunkWord(out + 16, static_cast<uint32_t>(numBanks));
    writeChunkWord(out + 20, static_cast<uint32_t>(currentBank));
    uint8_t* at = out + kChunkHeaderSize;
    for (int32_t i = 0; i < numParameters; ++i) {
        writeChunkWord(at, static_cast<uint32_t>(idOf(i)));
        at += 4;
        for (int32_t bank = 0; bank < numBanks; ++bank, at += 4)
            writeChunkFloat(at, valueOf(i, bank));
    }
}

// Writes the controller-map block; identifierOf(c) is the identifier mapped to controller c, or -1.
template <class IdentifierOf> void writeControllerMapBlock(uint8_t* out, IdentifierOf identifierOf) {
    writeChunkWord(out, static_cast<uint32_t>(kControllerMapTag));
    writeChunkWord(out + 4, static_cast<uint32_t>(kControllerMapBlockSize));
    writeChunkWord(out + 8, static_cast<uint32_t>(kControllerMapPairs));
    uint8_t* at = out + 12;
    for (int32_t c = 0; c < kControllerMapPairs; ++c, at += 8) {
        writeChunkWord(at, static_cast<uint32_t>(c));
        writeChunkWord(at + 4, static_cast<uint32_t>(identifierOf(c)));
    }
}

// What a chunk validly carries, worked out before anything is applied, so that a damaged chunk
// changes nothing. Every offset it gives lies inside the data.
struct ChunkLayout {
    enum class Kind { kRefused, kParameterBlock, kLegacy };
    Kind kind = Kind::kRefused;
    int32_t storedBank = -1;
    // Parameter block: N' entries of 4 + 4 B' bytes from offset 24.
    int32_t entryCount = 0;
    int32_t valuesPerEntry = 0;
    // Legacy: B runs of this many values from offset 4, one run per bank.
    int32_t valuesPerRun = 0;
    // The read position after the entries or runs.
    int32_t end = 0;
};

ChunkLayout examineChunk(const uint8_t* data, int32_t length, int32_t numBanks);

// A whole, well-formed controller-map block at `position`, or none.
struct ControllerMapLayout {
    bool present = false;
    int32_t pairCount = 0;
    int32_t end = 0;
};

ControllerMapLayout examineControllerMap(const uint8_t* data, int32_t length, int32_t position);

} // namespace VelmoranMC
