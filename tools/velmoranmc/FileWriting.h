#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/velmoranmc/ToolError.h"

namespace velmoranmc {

// Writes the bytes under a temporary name beside `path` and renames it into place, so that a
// failure leaves the old file as it was. `role` names the file in messages ("state file").
bool writeFileAtomically(const std::string& path, const uint8_t* bytes, size_t length, const char* role,
                         ToolError& error);

} // namespace velmoranmc
