#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/velmoranmc/ToolError.h"

namespace velmoranmc {

enum class Subcommand {
    Help,
    Version,
    Render,
    Curve,
    Aliasing,
    Params,
    Presets,
    Info,
    Demo,
    Screenshot,
    Gui,
    Validate,
    Measure
};

// How much the tool says besides results and errors.
enum class Verbosity { Quiet, Normal, Verbose };

struct CommandLine {
    Subcommand subcommand = Subcommand::Help;
    std::optional<std::string> helpTopic; // help: the command asked about
    std::vector<std::string> positionals;
    std::optional<std::string> preset;
    std::optional<std::string> stateFile;
    std::optional<std::string> saveStateFile;
    std::optional<std::string> keyFile;
    std::optional<std::string> componentsFolder;
    std::vector<std::string> settings; // PARAM=VALUE, in command-line order
    std::optional<std::string> inputFile;
    std::optional<double> atSeconds; // finite, not negative
    std::optional<uint32_t> blockSize;
    bool quick = false;
    std::optional<uint64_t> seed;
    std::optional<std::string> check;
    std::optional<std::string> outDir;
    std::optional<uint32_t> jobs;
    std::optional<std::string> suffix;
    std::optional<std::string> format; // an extension without the dot: "wav", "flac"
    std::optional<std::string> plotFile;
    std::optional<double> rate;
    std::optional<std::string> tones; // aliasing: the list as given
    bool csv = false;
    Verbosity verbosity = Verbosity::Normal;

    uint32_t blockOrDefault() const { return blockSize.value_or(512); }
};

constexpr uint32_t kMaxBlockSize = 8192;
constexpr uint32_t kMaxJobs = 256;
// The sample rates the unit accepts, in every command.
constexpr double kMinSampleRate = 8000.0;
constexpr double kMaxSampleRate = 768000.0;

// Parses argv (without the program name). Global options (-q, -v, --components) may come before
// the subcommand; every option may come anywhere after it, as "--name value" or "--name=value";
// "--" ends the options.
bool parseCommandLine(const std::vector<std::string>& arguments, CommandLine& out, ToolError& error);

// Every command with the options it takes (as "--name", and "-x" where there is a letter), the
// global options apart, in the order the overview lists them; the manual and the shell
// completion are made from this.
struct CommandOptions {
    std::string command;
    std::vector<std::string> options;
};
std::vector<CommandOptions> commandOptionTable();
std::vector<std::string> globalOptionNames();
// The options that take a value.
bool optionTakesValue(const std::string& option);

// The overview, or the page of one command (nullptr when there is no such command).
const char* usageText();
const char* commandHelpText(const std::string& command);

// A number as people write it: "12", "1.5", "1e3", "-3". False for anything else, including
// trailing text, infinities and NaN.
bool parseDecimal(const std::string& text, double& out);

} // namespace velmoranmc
