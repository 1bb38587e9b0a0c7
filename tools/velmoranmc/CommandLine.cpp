/*
 * Checks and stores the tool's arguments in one pass over the argument vector. Each option is one
 * bit, and each command's rule says which bits it accepts besides the global ones. Parser::run
 * sorts every argument into an option, the command's name or a positional, and readOption hands
 * each option's value to store, which writes it once into CommandLine. After the loop, help
 * requests replace the whole result; otherwise the positional count is checked, then the
 * combinations of options. The same two tables also give the option lists for commandOptionTable,
 * globalOptionNames and optionTakesValue.
 */
#include "tools/velmoranmc/CommandLine.h"

#include "framework/base/TQAsciiCase.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace velmoranmc {
namespace {

// With one bit per option, a command's allowed set, kFlags and kGlobal are bitwise ORs, and
// testing whether an option belongs to one of them takes a single AND.
enum Option : uint32_t {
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
    kOptOutDir = 1u << 12,
    kOptJobs = 1u << 13,
    kOptSuffix = 1u << 14,
    kOptFormat = 1u << 15,
    kOptPlot = 1u << 16,
    kOptRate = 1u << 17,
    kOptCsv = 1u << 18,
    kOptQuiet = 1u << 19,
    kOptVerbose = 1u << 20,
    kOptHelp = 1u << 21,
    kOptTones = 1u << 22,
};

// Options that take no value.
constexpr uint32_t kFlags = kOptQuick | kOptCsv | kOptQuiet | kOptVerbose | kOptHelp;
// Options every command takes, also before the command's name.
constexpr uint32_t kGlobal = kOptComponents | kOptQuiet | kOptVerbose | kOptHelp;
// The three options that set the unit's state before a command works with it.
constexpr uint32_t kSettings = kOptPreset | kOptState | kOptSet;

// One command: its name as typed, the options it takes beyond kGlobal, and the smallest and
// largest number of positional arguments.
struct SubcommandRule {
    const char* name;
    Subcommand subcommand;
    uint32_t options;
    size_t minPositionals, maxPositionals;
};

// The largest size_t, so the test count > maxPositionals can never fail.
constexpr size_t kMany = static_cast<size_t>(-1);

// Render's 1 and kMany are never consulted, because checkPositionals checks render's counts in its
// own case, depending on --out-dir. Table order is the order commandOptionTable returns.
constexpr SubcommandRule kSubcommands[] = {
    {"render", Subcommand::Render,
     kSettings | kOptKey | kOptBlock | kOptSaveState | kOptOutDir | kOptJobs | kOptSuffix | kOptFormat |
         kOptPlot,
     1, kMany},
    {"measure", Subcommand::Measure, kOptCsv, 1, kMany},
    {"curve", Subcommand::Curve, kSettings | kOptRate | kOptCsv, 1, 1},
    {"aliasing", Subcommand::Aliasing, kSettings | kOptRate | kOptCsv | kOptTones, 1, 1},
    {"params", Subcommand::Params, kSettings, 0, 0},
    {"presets", Subcommand::Presets, 0, 0, 0},
    {"info", Subcommand::Info, 0, 0, 0},
    {"demo", Subcommand::Demo, kOptPreset | kOptBlock, 0, 1},
    {"screenshot", Subcommand::Screenshot, kSettings | kOptInput | kOptAt, 1, 1},
    {"gui", Subcommand::Gui, kSettings | kOptInput | kOptSaveState, 0, 0},
    {"validate", Subcommand::Validate, kOptQuick | kOptSeed | kOptCheck, 0, 0},
    {"help", Subcommand::Help, 0, 0, 1},
    {"version", Subcommand::Version, 0, 0, 0},
};

// An entry of the option table: the long name, the one-letter name (0: none) and the option.
struct KnownOption {
    const char* name;
    char letter;
    Option option;
};

// Long names match exactly and case-sensitively. The entry order sets the order in which
// optionNames lists them.
constexpr KnownOption kOptions[] = {
    {"preset", 0, kOptPreset},
    {"state", 0, kOptState},
    {"set", 0, kOptSet},
    {"key", 0, kOptKey},
    {"block", 0, kOptBlock},
    {"save-state", 0, kOptSaveState},
    {"components", 0, kOptComponents},
    {"input", 0, kOptInput},
    {"at", 0, kOptAt},
    {"quick", 0, kOptQuick},
    {"seed", 0, kOptSeed},
    {"check", 0, kOptCheck},
    {"out-dir", 0, kOptOutDir},
    {"jobs", 'j', kOptJobs},
    {"suffix", 0, kOptSuffix},
    {"format", 0, kOptFormat},
    {"plot", 0, kOptPlot},
    {"rate", 0, kOptRate},
    {"csv", 0, kOptCsv},
    {"tones", 0, kOptTones},
    {"quiet", 'q', kOptQuiet},
    {"verbose", 'v', kOptVerbose},
    {"help", 'h', kOptHelp},
};

// With a letter, only one-letter names are searched and name is ignored. With letter 0, only long
// names are compared.
const KnownOption* findOption(const std::string& name, char letter) {
    for (const KnownOption& candidate : kOptions)
        if (letter != 0 ? candidate.letter == letter : name == candidate.name) return &candidate;
    return nullptr;
}

// A seed: a whole number from 0 to 2^64 - 1.
bool parseSeed(const std::string& text, uint64_t& out) {
    // 2^64 - 1 has 20 digits, so longer text cannot fit. The digit check also turns away the signs
    // and leading blanks that strtoull would accept, and strtoull reports ERANGE for a 20-digit
    // value above the limit.
    if (text.empty() || text.size() > 20) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != 0) return false;
    out = value;
    return true;
}

// A whole number within [low, high], also written as "1e3" or "512.0".
bool parseWhole(const std::string& text, uint32_t low, uint32_t high, uint32_t& out) {
    double value = 0;
    // Comparing as a double before the cast means out-of-range text never reaches the conversion.
    // "512.0" and "5.12e2" give 512, while "512.5" fails the floor test.
    if (!parseDecimal(text, value) || value != std::floor(value) || value < low || value > high) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

// Rejects a second occurrence and an empty value, so "--preset=" fails with "needs a value".
bool storeOnce(std::optional<std::string>& slot, const std::string& name, const std::string& value,
               ToolError& error) {
    if (slot) return error.set(kExitUsage, name + " is given twice");
    if (value.empty()) return error.set(kExitUsage, name + " needs a value");
    slot = value;
    return true;
}

// Numeric options call this before parsing, so a repeat reports "given twice" even when the second
// value is also malformed.
template <typename T>
bool checkOnce(const std::optional<T>& slot, const std::string& name, ToolError& error) {
    return slot ? error.set(kExitUsage, name + " is given twice") : true;
}

// A known option, as in "--save-state --components DIR"; "-mc" as a suffix is a value.
bool looksLikeOption(const std::string& text) {
    // Only the part before '=' is looked up: "--components=DIR" looks up "components". Without
    // '=', find returns npos, and npos - 2 wraps to a huge count, so substr takes the whole rest.
    if (text.compare(0, 2, "--") == 0) return findOption(text.substr(2, text.find('=') - 2), 0) != nullptr;
    // Only the exact two-character form of a known letter counts, so "-mc" or "-j4" passed as a
    // value is not treated as an option here.
    return text.size() == 2 && text[0] == '-' && findOption({}, text[1]) != nullptr;
}

// Keeps references to the arguments, the result and the error, so none of them may outlive the
// caller's objects. help_ records -h or --help wherever it appears, and run acts on it only after
// every argument is read.
class Parser {
public:
    Parser(const std::vector<std::string>& arguments, CommandLine& out, ToolError& error)
        : arguments_(arguments), out_(out), error_(error) {}

    bool run();

private:
    bool readOption(size_t& i, const SubcommandRule* rule);
    bool store(Option option, const std::string& shown, const std::string& value);
    bool checkPositionals(const SubcommandRule& rule);
    bool checkCombinations();

    const std::vector<std::string>& arguments_;
    CommandLine& out_;
    ToolError& error_;
    bool help_ = false;
};

// i is the index of the option. It advances by one when the value is taken from the next argument,
// so the caller's loop skips that argument. A null rule means no command name has been seen yet,
// so only global options pass.
bool Parser::readOption(size_t& i, const SubcommandRule* rule) {
    const std::string& argument = arguments_[i];
    std::string name;
    char letter = 0;
    std::optional<std::string> value;
    // The long form splits at the first '=', so "--set=a=b" gives the value "a=b".
    if (argument.compare(0, 2, "--") == 0) {
        name = argument.substr(2);
        const size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
    } else {
        // run calls this only for arguments of two or more characters starting with '-', so index
        // 1 exists. Anything after the letter is its attached value.
        letter = argument[1];
        if (argument.size() > 2) value = argument.substr(2); // "-j4"
    }
    const KnownOption* option = findOption(name, letter);
    const std::string shown = letter != 0 ? std::string("-") + letter : "--" + name;
    const std::string where = rule != nullptr ? std::string(" for ") + rule->name : std::string();
    if (option == nullptr) return error_.set(kExitUsage, "unknown option '" + argument + "'" + where);
    const uint32_t allowed = rule != nullptr ? rule->options | kGlobal : kGlobal;
    // A known option outside the allowed set is reported as unknown for that command, or, before
    // any command, as needing to follow the command's name.
    if ((allowed & option->option) == 0)
        return error_.set(kExitUsage, rule != nullptr ? "unknown option '" + shown + "'" + where
                                                      : shown + " comes after the command's name");
    if ((option->option & kFlags) != 0) {
        // "-qv" is read as -q with the value "v", so it fails here instead of setting both flags.
        if (value) return error_.set(kExitUsage, shown + " takes no value");
        // Flags reach store with an empty value. Their cases ignore it, so storeOnce's empty-value
        // check never applies to them.
        value = "";
    } else if (!value) {
        if (i + 1 >= arguments_.size()) return error_.set(kExitUsage, shown + " needs a value");
        const std::string& next = arguments_[i + 1];
        // "--save-state --components DIR" forgot the file name; it must not swallow the option.
        if (looksLikeOption(next))
            return error_.set(kExitUsage, shown + " needs a value, but '" + next + "' is an option (write " +
                                              shown + "=" + next + " if it is meant as the value)");
        value = next;
        ++i;
    }
    return store(option->option, shown, *value);
}

// One case per option bit. Path options keep their first value and reject repeats, numeric options
// check for a repeat and then parse within a range, --set accumulates values, and flags set
// booleans.
bool Parser::store(Option option, const std::string& shown, const std::string& value) {
    switch (option) {
    case kOptPreset:
        return storeOnce(out_.preset, shown, value, error_);
    case kOptState:
        return storeOnce(out_.stateFile, shown, value, error_);
    case kOptSaveState:
        return storeOnce(out_.saveStateFile, shown, value, error_);
    case kOptKey:
        return storeOnce(out_.keyFile, shown, value, error_);
    case kOptComponents:
        return storeOnce(out_.componentsFolder, shown, value, error_);
    case kOptInput:
        return storeOnce(out_.inputFile, shown, value, error_);
    case kOptCheck:
        return storeOnce(out_.check, shown, value, error_);
    case kOptOutDir:
        return storeOnce(out_.outDir, shown, value, error_);
    case kOptPlot:
        return storeOnce(out_.plotFile, shown, value, error_);
    case kOptTones:
        return storeOnce(out_.tones, shown, value, error_);
    case kOptSuffix:
        if (value.find('/') != std::string::npos)
            return error_.set(kExitUsage, "--suffix is added to file names; it cannot hold '/'");
        return storeOnce(out_.suffix, shown, value, error_);
    case kOptFormat: {
        // A leading dot is dropped and the text is lowercased, so ".WAV" stores "wav". A lone "."
        // becomes empty and storeOnce rejects it.
        const std::string lower = TQAsciiLowered(value.substr(value.size() > 0 && value[0] == '.' ? 1 : 0));
        return storeOnce(out_.format, shown, lower, error_);
    }
    case kOptAt: {
        double seconds = 0.0;
        if (!checkOnce(out_.atSeconds, shown, error_)) return false;
        // The upper limit of 1e9 seconds keeps later arithmetic on the time bounded. Negative
        // times are refused.
        if (!parseDecimal(value, seconds) || seconds < 0.0 || seconds > 1.0e9)
            return error_.set(kExitUsage,
                              "--at takes a time in seconds (such as 12 or 1.5), not '" + value + "'");
        out_.atSeconds = seconds;
        return true;
    }
    case kOptRate: {
        double rate = 0.0;
        if (!checkOnce(out_.rate, shown, error_)) return false;
        if (!parseDecimal(value, rate) || rate < kMinSampleRate || rate > kMaxSampleRate)
            return error_.set(kExitUsage, "--rate takes a sample rate from " +
                                              std::to_string(static_cast<int>(kMinSampleRate)) + " to " +
                                              std::to_string(static_cast<int>(kMaxSampleRate)) +
                                              " Hz, not '" + value + "'");
        out_.rate = rate;
        return true;
    }
    case kOptBlock: {
        uint32_t frames = 0;
        if (!checkOnce(out_.blockSize, shown, error_)) return false;
        if (!parseWhole(value, 1, kMaxBlockSize, frames))
            return error_.set(kExitUsage, "--block takes a whole number of frames from 1 to " +
                                              std::to_string(kMaxBlockSize) + ", not '" + value + "'");
        out_.blockSize = frames;
        return true;
    }
    case kOptJobs: {
        uint32_t jobs = 0;
        if (!checkOnce(out_.jobs, shown, error_)) return false;
        if (!parseWhole(value, 1, kMaxJobs, jobs))
            return error_.set(kExitUsage, shown + " takes how many files to render at a time, from 1 to " +
                                              std::to_string(kMaxJobs) + ", not '" + value + "'");
        out_.jobs = jobs;
        return true;
    }
    case kOptSeed: {
        uint64_t seed = 0;
        if (!checkOnce(out_.seed, shown, error_)) return false;
        if (!parseSeed(value, seed))
            return error_.set(kExitUsage,
                              "--seed takes a whole number from 0 to 18446744073709551615, not '" + value +
                                  "'");
        out_.seed = seed;
        return true;
    }
    case kOptSet:
        // The text must have a non-empty name before an '='. "gain=" passes with an empty value,
        // while "=3" and "gain" fail. Repeats are allowed and keep their order.
        if (value.find('=') == std::string::npos || value.front() == '=')
            return error_.set(kExitUsage, "--set takes PARAM=VALUE, not '" + value + "'");
        out_.settings.push_back(value);
        return true;
    case kOptQuick:
        out_.quick = true;
        return true;
    case kOptCsv:
        out_.csv = true;
        return true;
    case kOptQuiet:
    case kOptVerbose: {
        const Verbosity wanted = option == kOptQuiet ? Verbosity::Quiet : Verbosity::Verbose;
        // Repeating one flag, as in "-q -q", is accepted. Mixing -q and -v fails in either order.
        if (out_.verbosity != Verbosity::Normal && out_.verbosity != wanted)
            return error_.set(kExitUsage, "-q and -v ask for opposite things; give one of them");
        out_.verbosity = wanted;
        return true;
    }
    case kOptHelp:
        help_ = true;
        return true;
    }
    // Reached only for an Option value that has no case above. Each entry of kOptions has a case.
    return error_.set(kExitUsage, "unknown option '" + shown + "'");
}

// Render's counts depend on --out-dir: without it, exactly IN and OUT; with it, at least one
// input. The other commands use the rule's bounds, with a usage line built per command, such as
// "missing arguments; usage: velmoranmc curve OUT.png [options] (...)" for a bare "curve".
bool Parser::checkPositionals(const SubcommandRule& rule) {
    const size_t count = out_.positionals.size();
    std::string usage = std::string("usage: velmoranmc ") + rule.name;
    switch (rule.subcommand) {
    case Subcommand::Render:
        if (!out_.outDir && count != 2)
            return error_.set(kExitUsage,
                              std::string(count < 2 ? "missing arguments" : "too many arguments") +
                                  "; usage: velmoranmc render IN OUT [options], or "
                                  "velmoranmc render IN... --out-dir DIR [options]");
        if (out_.outDir && count == 0)
            return error_.set(kExitUsage, "--out-dir '" + *out_.outDir +
                                              "' is given but no files to render; usage: velmoranmc "
                                              "render IN... --out-dir DIR [options]");
        return true;
    case Subcommand::Curve:
    case Subcommand::Aliasing:
    case Subcommand::Screenshot:
        usage += " OUT.png";
        break;
    case Subcommand::Demo:
        usage += " [DIR]";
        break;
    case Subcommand::Measure:
        usage += " FILE...";
        break;
    case Subcommand::Help:
        usage += " [COMMAND]";
        break;
    default:
        break;
    }
    if (count < rule.minPositionals || count > rule.maxPositionals)
        return error_.set(
            kExitUsage,
            std::string(count < rule.minPositionals ? "missing arguments" : "too many arguments") + "; " +
                usage + " [options] ('velmoranmc help " + rule.name + "' explains them)");
    return true;
}

// The checks run in a fixed order, so when several apply only the first one's message is shown.
bool Parser::checkCombinations() {
    if (out_.atSeconds && !out_.inputFile)
        return error_.set(kExitUsage, "--at names a moment of the --input file; give --input FILE as well");
    if (out_.preset && out_.stateFile)
        return error_.set(kExitUsage, "--preset and --state each set the whole state; give only one of them");
    if (!out_.outDir && (out_.jobs || out_.suffix))
        return error_.set(kExitUsage, std::string(out_.jobs ? "-j" : "--suffix") +
                                          " applies to batches; give --out-dir DIR as well");
    if (out_.outDir && out_.plotFile)
        return error_.set(kExitUsage, "--plot draws one render; render one file (IN OUT) to plot it");
    // Which file's render would write it is not clear when files fail or run side by side.
    if (out_.outDir && out_.saveStateFile)
        return error_.set(kExitUsage,
                          "--save-state writes one render's state; render one file (IN OUT) to save it");
    return true;
}

bool Parser::run() {
    // Resets the result so that nothing from an earlier use of the same CommandLine survives.
    out_ = CommandLine{};
    const SubcommandRule* rule = nullptr;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments_.size(); ++i) {
        const std::string& argument = arguments_[i];
        // After "--", every argument, even one that starts with '-', is taken as the command name
        // or a positional.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is one character long, so it falls through to the positional or command-name
        // handling.
        if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            // Before the command's name only global options and --version make sense.
            if (rule == nullptr && argument == "--version") {
                out_.subcommand = Subcommand::Version;
                return true;
            }
            if (!readOption(i, rule)) return false;
            continue;
        }
        if (rule == nullptr) {
            for (const SubcommandRule& candidate : kSubcommands)
                if (argument == candidate.name) rule = &candidate;
            if (rule == nullptr)
                return error_.set(kExitUsage,
                                  "unknown command '" + argument +
                                      "'; the commands are render, curve, aliasing, params, presets, info, "
                                      "demo, screenshot, gui and validate ('velmoranmc help')");
            out_.subcommand = rule->subcommand;
            continue;
        }
        out_.positionals.push_back(argument);
    }
    // Without a command, -h or --help gives the overview. Otherwise the missing command is an
    // error.
    if (rule == nullptr) {
        if (help_) {
            out_.subcommand = Subcommand::Help;
            return true;
        }
        return error_.set(kExitUsage, "no command given; try 'velmoranmc help'");
    }
    // For "help", the topic is its positional, if any. For any other command given with -h, the
    // topic is that command's name, so "render -h" becomes Help with topic "render". The result is
    // rebuilt, keeping only the verbosity, so positional and combination checks are skipped.
    if (help_ || rule->subcommand == Subcommand::Help) {
        const std::optional<std::string> topic =
            rule->subcommand == Subcommand::Help
                ? (out_.positionals.empty() ? std::nullopt : std::optional<std::string>(out_.positionals[0]))
                : std::optional<std::string>(rule->name);
        if (out_.positionals.size() > 1 && rule->subcommand == Subcommand::Help)
            return error_.set(kExitUsage, "help takes one command's name");
        if (topic && commandHelpText(*topic) == nullptr)
            return error_.set(kExitUsage,
                              "no help for '" + *topic + "'; 'velmoranmc help' lists the commands");
        const Verbosity verbosity = out_.verbosity;
        out_ = CommandLine{};
        out_.subcommand = Subcommand::Help;
        out_.helpTopic = topic;
        out_.verbosity = verbosity;
        return true;
    }
    // Combinations are checked only when the counts are right, so a count error takes precedence.
    return checkPositionals(*rule) && checkCombinations();
}

} // namespace

// The character list rejects blanks, "inf", "nan" and hex forms, all of which strtod would take.
// The end-pointer test rejects "1e", where strtod stops before the 'e'. ERANGE turns away values
// such as "1e999" and "1e-400".
bool parseDecimal(const std::string& text, double& out) {
    if (text.empty() || text.size() > 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) return false;
    out = value;
    return true;
}

namespace {

// Follows kOptions order, adding each long name and then its letter if it has one.
std::vector<std::string> optionNames(uint32_t options) {
    std::vector<std::string> names;
    for (const KnownOption& option : kOptions)
        if ((options & option.option) != 0) {
            names.push_back(std::string("--") + option.name);
            if (option.letter != 0) names.push_back(std::string("-") + option.letter);
        }
    return names;
}

} // namespace

std::vector<CommandOptions> commandOptionTable() {
    std::vector<CommandOptions> table;
    for (const SubcommandRule& rule : kSubcommands)
        table.push_back({rule.name, optionNames(rule.options & ~kGlobal)});
    return table;
}

std::vector<std::string> globalOptionNames() {
    std::vector<std::string> names = optionNames(kGlobal);
    // --version is not in kOptions because run recognises it by its exact text before the command
    // name, so it is added here by hand.
    names.push_back("--version");
    return names;
}

// Only the bare forms match: "--jobs" or "-j" returns true, while "--jobs=4" and unknown text
// return false.
bool optionTakesValue(const std::string& option) {
    for (const KnownOption& known : kOptions)
        if (option == std::string("--") + known.name ||
            (known.letter != 0 && option == std::string("-") + known.letter))
            return (known.option & kFlags) == 0;
    return false;
}

bool parseCommandLine(const std::vector<std::string>& arguments, CommandLine& out, ToolError& error) {
    return Parser(arguments, out, error).run();
}

} // namespace velmoranmc
