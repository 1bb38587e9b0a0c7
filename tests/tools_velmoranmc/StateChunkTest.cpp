/*
 * Builds parameter chunks byte by byte and checks what readChunkIdentifiers returns for them: a
 * tagged header of big-endian counts, then for each parameter a four-byte identifier and one value
 * per bank. Well-formed chunks must read back in order, while a cut, retagged or inflated chunk
 * must give an empty list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/velmoranmc/StateChunk.h"

using velmoranmc::readChunkIdentifiers;

namespace {

// Most significant byte first, so 84 is written as 00 00 00 54.
void putBigEndian(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

std::vector<uint8_t> chunk(const std::vector<const char*>& identifiers, uint32_t banks) {
    std::vector<uint8_t> bytes = {'P', 'm', 't', 'r'};
    // Each identifier takes four bytes plus four per bank: three identifiers over four banks give
    // 3 × 20 = 60 bytes.
    const uint32_t entries = static_cast<uint32_t>(identifiers.size()) * (4 * banks + 4);
    putBigEndian(bytes, entries + 16);
    // The tag and five header words take 24 bytes, so this field equals the whole chunk's length,
    // 84 in the example above.
    putBigEndian(bytes, entries + 24);
    putBigEndian(bytes, static_cast<uint32_t>(identifiers.size()));
    putBigEndian(bytes, banks);
    putBigEndian(bytes, 0);
    for (const char* identifier : identifiers) {
        bytes.insert(bytes.end(), identifier, identifier + 4);
        for (uint32_t b = 0; b < banks; ++b)
            putBigEndian(bytes, 0x3F800000);
    }
    return bytes;
}

} // namespace

TEST(StateChunk, ReadsIdentifiersInParameterOrder) {
    const std::vector<uint8_t> bytes = chunk({"Bypa", "OBy1", "kMix"}, 4);
    EXPECT_EQ(readChunkIdentifiers(bytes.data(), bytes.size()),
              (std::vector<std::string>{"Bypa", "OBy1", "kMix"}));
    // An identifier of unprintable bytes (an index in disguise) reads as none.
    std::vector<uint8_t> odd = chunk({"Bypa", "\x00\x00\x00\x05"}, 1);
    EXPECT_EQ(readChunkIdentifiers(odd.data(), odd.size()), (std::vector<std::string>{"Bypa", ""}));
}

TEST(StateChunk, RefusesWhatIsNotAWholeChunk) {
    std::vector<uint8_t> bytes = chunk({"Bypa", "OBy1"}, 4);
    EXPECT_TRUE(readChunkIdentifiers(bytes.data(), bytes.size() - 1).empty());
    // 23 bytes is one short of the 24-byte header, so not even the counts are complete.
    EXPECT_TRUE(readChunkIdentifiers(bytes.data(), 23).empty());
    EXPECT_TRUE(readChunkIdentifiers(nullptr, 0).empty());
    std::vector<uint8_t> tagged = bytes;
    tagged[0] = 'X';
    EXPECT_TRUE(readChunkIdentifiers(tagged.data(), tagged.size()).empty());
    // Counts that would overflow the size arithmetic.
    std::vector<uint8_t> huge = bytes;
    // Bytes 12 to 15 hold the identifier count and 16 to 19 the bank count, in the order chunk()
    // writes them.
    huge[12] = huge[13] = huge[14] = huge[15] = 0xFF;
    huge[16] = huge[17] = huge[18] = huge[19] = 0xFF;
    EXPECT_TRUE(readChunkIdentifiers(huge.data(), huge.size()).empty());
}
