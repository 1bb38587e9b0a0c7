#pragma once

#include <string>

namespace velmoranmc {

// Exit codes of the tool; every failure prints one line on standard error.
enum ExitCode : int {
    kExitOk = 0,
    kExitFailure = 1,   // the unit refused a request or rendering failed
    kExitUsage = 2,     // the command line: syntax, unknown presets or parameters, values out of range
    kExitInput = 3,     // an input file: missing, unreadable, unsupported layout, key file mismatch
    kExitComponent = 4, // the component could not be found or opened
    kExitOutput = 5,    // an output file could not be written
};

// What went wrong, ready to print after "velmoranmc: ".
struct ToolError {
    int exitCode = kExitOk;
    std::string message;

    bool set(int code, std::string text) {
        exitCode = code;
        message = std::move(text);
        return false;
    }
};

} // namespace velmoranmc
