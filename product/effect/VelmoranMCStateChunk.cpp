#include "product/effect/VelmoranMCStateChunk.h"

#include <cmath>
#include <cstring>

namespace VelmoranMC {

void writeChunkFloat(uint8_t* at, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeChunkWord(at, bits);
}

float readChunkValue(const uint8_t* at) {
    const uint32_t bits = readChunkWord(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    // No NaN or infinity may reach a step index or the audio.
    if (!std::isfinite(value)) return 0.0f;
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

namespace {

ChunkLayout examineParameterBlock(const uint8_t* data, int32_t length) {
    ChunkLayout layout;
    // Too short for its own header: a damaged block, not an old layout.
    if (length < kChunkHeaderSize) return layout;
    const int32_t following = readChunkInt(data + 4);
    const int32_t blockSize = readChunkInt(data + 8);
    const int32_t entryCount = readChunkInt(data + 12);
    const int32_t valuesPerEntry = readChunkInt(data + 16);
    if (following < 0 || blockSize < 0 || entryCount < 0 || valuesPerEntry < 0) return layout;
    // A block that claims more bytes than it has was cut short.
    if (following > length - 8 || blockSize > length) return layout;
    const int64_t entrySize = 4 * static_cast<int64_t>(valuesPerEntry) + 4;
    if (entryCount > (length - kChunkHeaderSize) / entrySize) return layout;
    layout.kind = ChunkLayout::Kind::kParameterBlock;
    layout.storedBank = readChunkInt(data + 20);
    layout.entryCount = entryCount;
    layout.valuesPerEntry = valuesPerEntry;
    layout.end = static_cast<int32_t>(kChunkHeaderSize + entrySize * entryCount);
    return layout;
}

ChunkLayout examineLegacy(const uint8_t* data, int32_t length, int32_t numBanks) {
    ChunkLayout layout;
    if (numBanks <= 0) return layout;
    // Without a tag the bank number is the only sign that the bytes are settings at all.
    const int32_t storedBank = readChunkInt(data);
    if (storedBank < 0 || storedBank >= numBanks) return layout;
    const int32_t valuesPerRun = (length - 4) / numBanks / 4;
    // Without one value per bank the chunk carries nothing but a bank number.
    if (valuesPerRun < 1) return layout;
    layout.kind = ChunkLayout::Kind::kLegacy;
    layout.storedBank = storedBank;
    layout.valuesPerRun = valuesPerRun;
    layout.end = static_cast<int32_t>(4 + static_cast<int64_t>(numBanks) * valuesPerRun * 4);
    return layout;
}

} // namespace

ChunkLayout examineChunk(const uint8_t* data, int32_t length, int32_t numBanks) {
    if (data == nullptr || length < 4) return {};
    if (readChunkInt(data) == kParameterBlockTag) return examineParameterBlock(data, length);
    return examineLegacy(data, length, numBanks);
}

ControllerMapLayout examineControllerMap(const uint8_t* data, int32_t length, int32_t position) {
    ControllerMapLayout layout;
    if (data == nullptr || position < 0 || position > length || length - position < 12) return layout;
    const uint8_t* block = data + position;
    if (readChunkInt(block) != kControllerMapTag) return layout;
    const int32_t blockSize = readChunkInt(block + 4);
    const int32_t pairCount = readChunkInt(block + 8);
    if (blockSize < 12 || blockSize > length - position) return layout;
    if (pairCount < 0 || pairCount > (blockSize - 12) / 8) return layout;
    layout.present = true;
    layout.pairCount = pairCount;
    layout.end = position + blockSize;
    return layout;
}

} // namespace VelmoranMC
