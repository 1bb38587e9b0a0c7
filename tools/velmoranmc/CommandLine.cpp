#include "tools/velmoranmc/CommandLine.h"

#include <cerrno>
#include <cstdlib>

namespace velmoranmc {
namespace {

enum Option : unsigned {
    kOptPreset = 1u << 0,
    kOptState = 1u << 1,
    kOptSet = 1u << 2,
    kOptKey = 1u << 3,
    kOptBlock = 1u << 4,
    kOptSaveState = 1u << 5,
    kOptComponents = 1u << 6,
    kOptInput = 1u << 7,
    kOptAt = 1u << 8,
    kOptQuick = 1u << 9,
    kOptSeed = 1u << 10,
    kOptCheck = 1u << 11,
};

// Options that take no value.
constexpr unsigned kFlags = kOptQuick;

struct SubcommandRule {
    const char* name;
    Subcommand subcommand;
    unsigned options;
    size_t minPositionals, maxPositionals;
    const char* positionalsText;
};

constexpr SubcommandRule kSubcommands[] = {
    {"render", Subcommand::Render,
     kOptPreset | kOptState | kOptSet | kOptKey | kOptBlock | kOptSaveState | kOptComponents, 2, 2, "IN OUT"},
    {"params", Subcommand::Params, kOptPreset | kOptState | kOptSet | kOptComponents, 0, 0, ""},
    {"presets", Subcommand::Presets, kOptComponents, 0, 0, ""},
    {"info", Subcommand::Info, kOptComponents, 0, 0, ""},
    {"demo", Subcommand::Demo, kOptPreset | kOptBlock | kOptComponents, 0, 1, "[DIR]"},
    {"screenshot", Subcommand::Screenshot,
     kOptPreset | kOptState | kOptSet | kOptInput | kOptAt | kOptComponents, 1, 1, "OUT.png"},
    {"gui", Subcommand::Gui, kOptPreset | kOptState | kOptSet | kOptInput | kOptSaveState | kOptComponents, 0,
     0, ""},
    {"validate", Subcommand::Validate, kOptComponents | kOptQuick | kOptSeed | kOptCheck, 0, 0, ""},
};

struct OptionSpec {
    const char* name;
    Option option;
};

constexpr OptionSpec kOptions[] = {
    {"preset", kOptPreset},
    {"state", kOptState},
    {"set", kOptSet},
    {"key", kOptKey},
    {"block", kOptBlock},
    {"save-state", kOptSaveState},
    {"components", kOptComponents},
    {"input", kOptInput},
    {"at", kOptAt},
    {"quick", kOptQuick},
    {"seed", kOptSeed},
    {"check", kOptCheck},
};

// A seed: a whole number from 0 to 2^64 - 1.
bool parseSeed(const std::string& text, uint64_t& out) {
    if (text.empty() || text.size() > 20) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != 0) return false;
    out = value;
    return true;
}

bool parseBlockSize(const std::string& text, uint32_t& out) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value < 1 || value > kMaxBlockSize) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

// Seconds as a plain decimal number ("12", "1.5"), not negative.
bool parseSeconds(const std::string& text, double& out) {
    if (text.empty() || text.size() > 32) return false;
    bool digits = false, point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    if (!digits) return false;
    out = std::strtod(text.c_str(), nullptr);
    return out >= 0.0 && out <= 1.0e9;
}

bool storeOnce(std::optional<std::string>& slot, const std::string& name, const std::string& value,
               ToolError& error) {
    if (slot) return error.set(kExitUsage, "--" + name + " is given twice");
    if (value.empty()) return error.set(kExitUsage, "--" + name + " needs a value");
    slot = value;
    return true;
}

} // namespace

bool parseCommandLine(const std::vector<std::string>& arguments, CommandLine& out, ToolError& error) {
    out = CommandLine{};
    if (arguments.empty()) return error.set(kExitUsage, "no command given; try 'velmoranmc help'");
    const std::string& first = arguments[0];
    if (first == "help" || first == "--help" || first == "-h") {
        out.subcommand = Subcommand::Help;
        return true;
    }
    if (first == "--version" || first == "version") {
        out.subcommand = Subcommand::Version;
        return true;
    }
    const SubcommandRule* rule = nullptr;
    for (const SubcommandRule& candidate : kSubcommands)
        if (first == candidate.name) rule = &candidate;
    if (rule == nullptr)
        return error.set(
            kExitUsage,
            "unknown command '" + first +
                "'; the commands are render, params, presets, info, demo, screenshot, gui and validate");
    out.subcommand = rule->subcommand;

    bool optionsEnded = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            if (!optionsEnded && argument.size() > 1 && argument[0] == '-')
                return error.set(kExitUsage, "unknown option '" + argument + "' for " + rule->name);
            out.positionals.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help") {
            out = CommandLine{};
            out.subcommand = Subcommand::Help;
            return true;
        }
        std::string name = argument.substr(2);
        std::optional<std::string> value;
        const size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        const OptionSpec* option = nullptr;
        for (const OptionSpec& candidate : kOptions)
            if (name == candidate.name) option = &candidate;
        if (option == nullptr || (rule->options & option->option) == 0)
            return error.set(kExitUsage, "unknown option '--" + name + "' for " + rule->name);
        if ((option->option & kFlags) != 0) {
            if (value) return error.set(kExitUsage, "--" + name + " takes no value");
            value = "";
        } else if (!value) {
            if (i + 1 >= arguments.size()) return error.set(kExitUsage, "--" + name + " needs a value");
            value = arguments[++i];
        }
        switch (option->option) {
        case kOptPreset:
            if (!storeOnce(out.preset, name, *value, error)) return false;
            break;
        case kOptState:
            if (!storeOnce(out.stateFile, name, *value, error)) return false;
            break;
        case kOptSaveState:
            if (!storeOnce(out.saveStateFile, name, *value, error)) return false;
            break;
        case kOptKey:
            if (!storeOnce(out.keyFile, name, *value, error)) return false;
            break;
        case kOptComponents:
            if (!storeOnce(out.componentsFolder, name, *value, error)) return false;
            break;
        case kOptInput:
            if (!storeOnce(out.inputFile, name, *value, error)) return false;
            break;
        case kOptAt: {
            double seconds = 0.0;
            if (out.atSeconds) return error.set(kExitUsage, "--at is given twice");
            if (!parseSeconds(*value, seconds))
                return error.set(kExitUsage,
                                 "--at takes a time in seconds (such as 12 or 1.5), not '" + *value + "'");
            out.atSeconds = seconds;
            break;
        }
        case kOptBlock:
            if (!parseBlockSize(*value, out.blockSize))
                return error.set(kExitUsage, "--block takes a whole number of frames from 1 to " +
                                                 std::to_string(kMaxBlockSize) + ", not '" + *value + "'");
            break;
        case kOptQuick:
            out.quick = true;
            break;
        case kOptSeed: {
            uint64_t seed = 0;
            if (out.seed) return error.set(kExitUsage, "--seed is given twice");
            if (!parseSeed(*value, seed))
                return error.set(kExitUsage,
                                 "--seed takes a whole number from 0 to 18446744073709551615, not '" +
                                     *value + "'");
            out.seed = seed;
            break;
        }
        case kOptCheck:
            if (!storeOnce(out.check, name, *value, error)) return false;
            break;
        case kOptSet:
            if (value->find('=') == std::string::npos || value->front() == '=')
                return error.set(kExitUsage, "--set takes PARAM=VALUE, not '" + *value + "'");
            out.settings.push_back(*value);
            break;
        }
    }
    if (out.positionals.size() < rule->minPositionals || out.positionals.size() > rule->maxPositionals) {
        std::string expected = std::string("velmoranmc ") + rule->name;
        if (rule->positionalsText[0] != 0) expected += std::string(" ") + rule->positionalsText;
        return error.set(kExitUsage, out.positionals.size() < rule->minPositionals
                                         ? "missing arguments; usage: " + expected + " [options]"
                                         : "too many arguments; usage: " + expected + " [options]");
    }
    if (out.atSeconds && !out.inputFile)
        return error.set(kExitUsage, "--at names a moment of the --input file; give --input FILE as well");
    if (out.preset && out.stateFile)
        return error.set(kExitUsage, "--preset and --state each set the whole state; give only one of them");
    return true;
}

const char* usageText() {
    return "velmoranmc: the command-line host of the Velmoran Mastering Compressor Audio Unit.\n"
           "\n"
           "usage:\n"
           "  velmoranmc render IN OUT [--preset NAME|NUMBER] [--state FILE.aupreset]\n"
           "                    [--set PARAM=VALUE ...] [--key KEYFILE] [--block N]\n"
           "                    [--save-state FILE.aupreset]\n"
           "  velmoranmc params [--preset NAME|NUMBER] [--state FILE.aupreset] [--set PARAM=VALUE ...]\n"
           "  velmoranmc presets\n"
           "  velmoranmc info\n"
           "  velmoranmc demo [DIR] [--preset NAME|NUMBER] [--block N]\n"
           "  velmoranmc screenshot OUT.png [--preset NAME|NUMBER] [--state FILE.aupreset]\n"
           "                    [--set PARAM=VALUE ...] [--input FILE [--at SECONDS]]\n"
           "  velmoranmc gui [--preset NAME|NUMBER] [--state FILE.aupreset] [--set PARAM=VALUE ...]\n"
           "                    [--input FILE] [--save-state FILE.aupreset]\n"
           "  velmoranmc validate [--quick] [--seed N] [--check NAME]\n"
           "Every command takes --components DIR: the folder holding VelmoranMC.component\n"
           "(default: the bundle of this build, then the user's Audio/Plug-Ins/Components).\n"
           "\n"
           "render  processes IN (any file libsndfile reads; mono or stereo) block by block at its\n"
           "        sample rate and writes OUT in the format its extension names (.wav: 32-bit float;\n"
           "        .flac, .aiff: 24-bit; .ogg, .opus, .mp3, .caf, .w64, .rf64). OUT never replaces IN.\n"
           "        --key feeds KEYFILE (same sample rate, not longer than IN; shorter is padded with\n"
           "        silence) to the key input and switches Key In on unless --set names it.\n"
           "        --state loads a saved state, --preset a factory preset (number or name, see\n"
           "        'velmoranmc presets'), then every --set applies in order. --block sets the frames per\n"
           "        render call (default 512, at most 8192). --save-state writes the state used.\n"
           "        The summary gives peak (dBFS) and loudness in and out, the largest gain reduction\n"
           "        of each meter and the samples above full scale. Loudness is the K-weighted, gated\n"
           "        integrated loudness of the broadcast standard, in LUFS.\n"
           "params  lists index, identifier, name, steps, default and current value of each parameter.\n"
           "presets lists the factory presets.\n"
           "info    prints the component registration and the plug-in information report.\n"
           "demo    synthesises a few seconds of drums, bass and pad, renders them through a factory\n"
           "        preset (\"Buss Heavy\" unless --preset says otherwise) and writes demo-input.wav and\n"
           "        demo-output.wav into DIR (default ./velmoranmc-demo).\n"
           "screenshot draws the whole panel (toolbar, panel, information bar) into OUT.png at two\n"
           "        pixels per point; no X server is needed. --input first renders FILE through the\n"
           "        unit up to --at SECONDS (default: its end), so that meters and lamps show that\n"
           "        moment; a mono FILE gives the mono panel.\n"
           "gui     opens the panel in a window on the X display (DISPLAY), as a host does. --input\n"
           "        plays FILE through the unit in a loop at real-time pace (nothing is heard), so the\n"
           "        meters move. Closing the window, Ctrl-C or SIGTERM ends it; --save-state then\n"
           "        writes the state the panel left.\n"
           "validate opens the component as a host does and checks the plug-in contract: opening and\n"
           "        closing, parameters, every sample rate and block size, random block sizes against one\n"
           "        block, format changes, random automation, subnormals and NaN bursts, clicks in\n"
           "        parameter sweeps, bypass and in-place rendering, state and presets, MIDI junk, channel\n"
           "        layouts, no allocation or wait on the render thread, and the editor opened while\n"
           "        rendering. One line per check, then \"N passed, M failed\"; exit status 1 when any\n"
           "        failed, with the command that reruns it. --quick samples the long checks (well under\n"
           "        a minute), --seed repeats the random parts, --check runs one check. The render-thread\n"
           "        check runs under the interposer this build made (VMC_RENDER_COUNTERS names another).\n"
           "\n"
           "PARAM is an identifier (DRa1, kMix), an index (0-30) or a name (\"Discrete Ratio 1\").\n"
           "VALUE is one of the texts the parameter shows (4:1, Iron, \"Dual Mono\", \"-12 dB\", 50 %)\n"
           "or, when no text matches, the number an Audio Unit host uses: the step index (0, 1, ...)\n"
           "of a switch, the value from 0 to 1 of a continuous control.\n"
           "\n"
           "exit status: 0 done, 1 the unit failed or no window could be opened, 2 command line\n"
           "(syntax, unknown preset or parameter, value out of range), 3 input file, 4 component not\n"
           "found, 5 output file.\n";
}

} // namespace velmoranmc
