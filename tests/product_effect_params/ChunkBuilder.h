#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// Builds state chunks byte by byte, independently of the product's writer, so that tests can
// also make damaged ones.
class ChunkBuilder {
public:
    ChunkBuilder& word(uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
        return *this;
    }
    ChunkBuilder& tag(const char (&text)[5]) {
        bytes.insert(bytes.end(), text, text + 4);
        return *this;
    }
    ChunkBuilder& value(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return word(bits);
    }
    // A "Pmtr" header whose size fields agree with the counts.
    ChunkBuilder& header(int32_t entries, int32_t valuesPerEntry, int32_t currentBank) {
        const int64_t size = (4 * static_cast<int64_t>(valuesPerEntry) + 4) * entries + 24;
        return tag("Pmtr")
            .word(static_cast<uint32_t>(size - 8))
            .word(static_cast<uint32_t>(size))
            .word(static_cast<uint32_t>(entries))
            .word(static_cast<uint32_t>(valuesPerEntry))
            .word(static_cast<uint32_t>(currentBank));
    }
    ChunkBuilder& entry(const char (&id)[5], std::initializer_list<float> values) {
        tag(id);
        for (float v : values)
            value(v);
        return *this;
    }

    std::vector<uint8_t> bytes;
};

inline void putWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}
