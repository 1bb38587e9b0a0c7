#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/velmoranmc/ToolError.h"

namespace velmoranmc {

enum class Subcommand { Help, Version, Render, Params, Presets, Info, Demo, Screenshot, Gui, Validate };

struct CommandLine {
    Subcommand subcommand = Subcommand::Help;
    std::vector<std::string> positionals;
    std::optional<std::string> preset;
    std::optional<std::string> stateFile;
    std::optional<std::string> saveStateFile;
    std::optional<std::string> keyFile;
    std::optional<std::string> componentsFolder;
    std::vector<std::string> settings; // PARAM=VALUE, in command-line order
    std::optional<std::string> inputFile;
    std::optional<double> atSeconds; // finite, not negative
    uint32_t blockSize = 512;
    bool quick = false;
    std::optional<uint64_t> seed;
    std::optional<std::string> check;
};

constexpr uint32_t kMaxBlockSize = 8192;

// Parses argv (without the program name). Options may come anywhere after the subcommand,
// as "--name value" or "--name=value"; "--" ends the options.
bool parseCommandLine(const std::vector<std::string>& arguments, CommandLine& out, ToolError& error);

const char* usageText();

} // namespace velmoranmc
