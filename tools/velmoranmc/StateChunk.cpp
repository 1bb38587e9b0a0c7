/*
 * Reads the identifier list out of a "Pmtr" state chunk, checking the header's counts against the
 * buffer length before touching any entry.
 */
#include "tools/velmoranmc/StateChunk.h"

namespace velmoranmc {
namespace {

uint32_t readBigEndian(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

constexpr size_t kHeaderSize = 24;

} // namespace

std::vector<std::string> readChunkIdentifiers(const uint8_t* data, size_t length) {
    if (data == nullptr || length < kHeaderSize) return {};
    if (data[0] != 'P' || data[1] != 'm' || data[2] != 't' || data[3] != 'r') return {};
    // The parameter count and the bank count sit at byte offsets 12 and 16 of the 24-byte header.
    const uint32_t count = readBigEndian(data + 12);
    const uint32_t banks = readBigEndian(data + 16);
    // Both come from outside: keep the arithmetic in 64 bits and bounded.
    if (count == 0 || count > 65536 || banks > 65536) return {};
    // Each entry is its four-byte identifier followed by one four-byte value per bank: with 2
    // banks an entry takes 12 bytes, so 3 entries need 24 + 36 = 60 bytes in all.
    const uint64_t entrySize = 4ull * banks + 4ull;
    if (static_cast<uint64_t>(count) * entrySize > static_cast<uint64_t>(length - kHeaderSize)) return {};
    std::vector<std::string> identifiers;
    identifiers.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + kHeaderSize + static_cast<size_t>(i * entrySize);
        std::string identifier;
        for (int k = 0; k < 4; ++k)
            if (entry[k] >= 0x21 && entry[k] <= 0x7E) identifier.push_back(static_cast<char>(entry[k]));
        // A non-printable byte is dropped above, so a short result marks the whole identifier as
        // unreadable.
        if (identifier.size() != 4) identifier.clear();
        identifiers.push_back(identifier);
    }
    return identifiers;
}

} // namespace velmoranmc
