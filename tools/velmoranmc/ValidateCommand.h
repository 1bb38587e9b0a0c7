#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/velmoranmc/ToolError.h"

namespace velmoranmc {

struct ValidateRequest {
    std::optional<std::string> componentsFolder;
    bool quick = false;
    std::optional<uint64_t> seed;       // none: one is drawn and printed
    std::optional<std::string> check;   // only this check
    std::vector<std::string> arguments; // the whole command line, to run again under the interposer
};

// Runs the checks, one line each and a closing "N passed, M failed"; false when any failed.
bool runValidate(const ValidateRequest& request, ToolError& error);

// The names --check takes, in the order the checks run.
std::string validationCheckNames();

} // namespace velmoranmc
