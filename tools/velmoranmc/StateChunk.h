#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmoranmc {

// The four-character identifiers of a state chunk ("Pmtr" block: big-endian header, then per
// parameter its identifier and one value per bank), in parameter order. The unit hands this
// chunk out as the "data" of its class info; hosts that want the identifiers read them here.
// Empty when the bytes are not such a chunk or do not hold all their entries; an identifier
// that is not four printable characters is given as an empty text.
std::vector<std::string> readChunkIdentifiers(const uint8_t* data, size_t length);

} // namespace velmoranmc
