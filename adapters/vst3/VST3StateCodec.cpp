/*
 * Writes and reads the component state layout. encode appends the magic, the version and three
 * blocks, each with a length prefix. decode walks the same bytes with a Reader that checks bounds,
 * validates every block, and only then copies the blocks into the caller's Parts.
 */
#include "adapters/vst3/VST3StateCodec.h"

#include <cstring>

namespace VST3StateCodec {
namespace {

constexpr char kMagic[4] = {'V', 'M', 'C', '3'};

// Lowest byte first (little-endian), so 0x01020304 is written as 04 03 02 01.
void putWord(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// A four-byte length, then the bytes; an empty block is just four zero bytes.
void putBlock(std::vector<uint8_t>& out, const uint8_t* data, size_t size) {
    putWord(out, static_cast<uint32_t>(size));
    out.insert(out.end(), data, data + size);
}

// Reads forward through the bytes; every read checks what is left first.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), left_(size) {}
    bool word(uint32_t& value) {
        if (left_ < 4) return false;
        value = 0;
        // Builds the value from the highest byte down, reversing putWord: the bytes 04 03 02 01
        // give 0x01020304.
        for (int b = 3; b >= 0; --b)
            value = (value << 8) | data_[b];
        skip(4);
        return true;
    }
    bool block(const uint8_t*& start, size_t& size) {
        uint32_t length = 0;
        // The length is compared with what is left after its own prefix, so a block never reaches
        // past the end.
        if (!word(length) || length > left_) return false;
        start = data_;
        size = length;
        skip(length);
        return true;
    }
    bool atEnd() const { return left_ == 0; }

private:
    void skip(size_t n) {
        data_ += n;
        left_ -= n;
    }
    const uint8_t* data_;
    size_t left_;
};

} // namespace

std::vector<uint8_t> encode(const Parts& parts) {
    std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
    putWord(out, kVersion);
    putBlock(out, parts.chunk.data(), parts.chunk.size());
    putBlock(out, parts.locks.data(), parts.locks.size());
    putBlock(out, reinterpret_cast<const uint8_t*>(parts.map.data()), parts.map.size());
    return out;
}

bool decode(const uint8_t* data, size_t size, Parts& parts) {
    // The size cap and the magic are checked before anything is parsed or copied.
    if (data == nullptr || size < sizeof kMagic || size > kMaxSize) return false;
    if (std::memcmp(data, kMagic, sizeof kMagic) != 0) return false;
    Reader reader(data + sizeof kMagic, size - sizeof kMagic);
    uint32_t version = 0;
    const uint8_t* chunk = nullptr;
    const uint8_t* locks = nullptr;
    const uint8_t* map = nullptr;
    size_t chunkSize = 0, lockCount = 0, mapSize = 0;
    if (!reader.word(version) || version != kVersion) return false;
    if (!reader.block(chunk, chunkSize) || chunkSize == 0) return false;
    // atEnd refuses any bytes that follow the map.
    if (!reader.block(locks, lockCount) || !reader.block(map, mapSize) || !reader.atEnd()) return false;
    for (size_t i = 0; i < lockCount; ++i)
        if (locks[i] > 1) return false;
    // The map is stored without a terminator and kept as text, so a zero byte inside it is
    // refused.
    if (mapSize > 0 && std::memchr(map, 0, mapSize) != nullptr) return false;
    // Parts is written only after every check has passed, so a failed decode leaves it as it was.
    parts.chunk.assign(chunk, chunk + chunkSize);
    parts.locks.assign(locks, locks + lockCount);
    parts.map.assign(reinterpret_cast<const char*>(map), mapSize);
    return true;
}

} // namespace VST3StateCodec
