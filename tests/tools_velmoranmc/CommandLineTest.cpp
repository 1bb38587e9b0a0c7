/*
 * Exercises the velmoranmc argument parser, parseDecimal, commandHelpText and ProgressBar::line.
 * parseCommandLine turns the argument words into a CommandLine: a subcommand, positionals, options
 * and settings. Options may sit between positionals, and "--" ends option reading. A help request
 * anywhere turns the command into Help, with the command's name as topic. Every refusal is a
 * ToolError with kExitUsage and a message, matched here by substring. ProgressBar::line builds one
 * labelled bar with a percentage, sized to a terminal width.
 */
#include <gtest/gtest.h>

#include "tools/velmoranmc/CommandLine.h"
#include "tools/velmoranmc/ProgressBar.h"

using namespace velmoranmc;

TEST(CommandLine, ReadsRenderWithEveryOption) {
    CommandLine command;
    ToolError error;
    // Options are interleaved with the two positionals. Both "--set VALUE" and "--set=VALUE" forms
    // are used, and a setting's name may contain spaces. Settings are kept in the order given, so
    // the second one is at index 1.
    ASSERT_TRUE(parseCommandLine({"render", "--preset", "Buss Medium", "in.wav", "--set", "DRa1=4:1",
                                  "--set=Discrete Ratio 2=3:1", "out.flac", "--key=key.wav", "--block", "256",
                                  "--save-state", "s.aupreset", "--components", "dir"},
                                 command, error))
        << error.message;
    EXPECT_EQ(command.subcommand, Subcommand::Render);
    ASSERT_EQ(command.positionals.size(), 2u);
    EXPECT_EQ(command.positionals[1], "out.flac");
    EXPECT_EQ(command.preset, "Buss Medium");
    EXPECT_EQ(command.keyFile, "key.wav");
    EXPECT_EQ(command.saveStateFile, "s.aupreset");
    EXPECT_EQ(command.componentsFolder, "dir");
    EXPECT_EQ(command.blockOrDefault(), 256u);
    ASSERT_EQ(command.settings.size(), 2u);
    EXPECT_EQ(command.settings[1], "Discrete Ratio 2=3:1");
}

TEST(CommandLine, DemoFolderAndDoubleDash) {
    CommandLine command;
    ToolError error;
    ASSERT_TRUE(parseCommandLine({"demo"}, command, error));
    EXPECT_TRUE(command.positionals.empty());
    // Without --block, blockOrDefault gives 512 frames.
    EXPECT_EQ(command.blockOrDefault(), 512u);
    // After "--", even a word starting with a dash is taken as a positional.
    ASSERT_TRUE(parseCommandLine({"demo", "--", "-odd name"}, command, error));
    ASSERT_EQ(command.positionals.size(), 1u);
    EXPECT_EQ(command.positionals[0], "-odd name");
    // A trailing --help overrides render: the command becomes Help with topic "render", and the
    // positionals are not checked.
    ASSERT_TRUE(parseCommandLine({"render", "a", "b", "--help"}, command, error));
    EXPECT_EQ(command.subcommand, Subcommand::Help);
    EXPECT_EQ(command.helpTopic, "render");
}

TEST(CommandLine, HelpVersionAndOptionsBeforeTheCommand) {
    // helpTopic is optional: the bare help forms leave it empty, while a command name before or
    // after the help request becomes the topic. A leading -v does not stop "render --help" from
    // becoming help on render.
    const struct {
        std::vector<std::string> arguments;
        Subcommand subcommand;
        std::optional<std::string> topic;
    } cases[] = {
        {{"help"}, Subcommand::Help, std::nullopt},
        {{"-h"}, Subcommand::Help, std::nullopt},
        {{"--help"}, Subcommand::Help, std::nullopt},
        {{"help", "curve"}, Subcommand::Help, "curve"},
        {{"curve", "-h"}, Subcommand::Help, "curve"},
        {{"-v", "render", "--help"}, Subcommand::Help, "render"},
        {{"--version"}, Subcommand::Version, std::nullopt},
        {{"version"}, Subcommand::Version, std::nullopt},
    };
    for (const auto& c : cases) {
        CommandLine command;
        ToolError error;
        ASSERT_TRUE(parseCommandLine(c.arguments, command, error)) << error.message;
        EXPECT_EQ(command.subcommand, c.subcommand);
        EXPECT_EQ(command.helpTopic, c.topic);
    }
    // Each of these commands must have its own help text, or "help NAME" would have nothing to
    // show.
    for (const char* name :
         {"render", "curve", "params", "presets", "info", "demo", "screenshot", "gui", "validate"})
        EXPECT_NE(commandHelpText(name), nullptr) << name;

    CommandLine command;
    ToolError error;
    // -q and --components are accepted before the command's name, unlike --preset, which the
    // refusals below reject there.
    ASSERT_TRUE(parseCommandLine({"-q", "--components", "dir", "render", "--", "-in.wav", "--out.wav"},
                                 command, error))
        << error.message;
    EXPECT_EQ(command.verbosity, Verbosity::Quiet);
    EXPECT_EQ(command.componentsFolder, "dir");
    EXPECT_EQ(command.positionals, (std::vector<std::string>{"-in.wav", "--out.wav"}));
    // -j4 takes its value attached. --format ".FLAC" is stored as "flac", with the dot dropped and
    // lower case. "--block 1e3" is accepted because it is a whole 1000, while 1.5 is refused
    // below.
    ASSERT_TRUE(parseCommandLine({"render", "a.wav", "b.wav", "--out-dir", "x", "-j4", "--suffix=-mc",
                                  "--format", ".FLAC", "--block", "1e3", "-v"},
                                 command, error))
        << error.message;
    EXPECT_EQ(command.jobs, 4u);
    EXPECT_EQ(command.format, "flac");
    EXPECT_EQ(command.blockOrDefault(), 1000u);
    EXPECT_EQ(command.verbosity, Verbosity::Verbose);
    // --rate reads decimals the same way, so 96e3 becomes 96000.0 Hz.
    ASSERT_TRUE(parseCommandLine({"curve", "c.png", "--rate", "96e3", "--csv"}, command, error))
        << error.message;
    EXPECT_EQ(command.rate, 96000.0);
    EXPECT_TRUE(command.csv);
    // The highest rate a render and the plug-in take.
    ASSERT_TRUE(parseCommandLine({"curve", "c.png", "--rate", "768000"}, command, error)) << error.message;
}

// parseDecimal takes only a complete, finite decimal, with an optional sign, fraction and
// exponent. Empty text, overflow to infinity (1e999), nan, inf, trailing characters, hex and a
// leading space all fail.
TEST(ParseDecimal, ReadsNumbersAsPeopleWriteThem) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"12", true, 12},       {"1.5", true, 1.5}, {"1e3", true, 1000}, {"-3", true, -3},
                 {"2.5E-1", true, 0.25}, {"", false, 0},     {"1e999", false, 0}, {"nan", false, 0},
                 {"inf", false, 0},      {"12x", false, 0},  {"0x10", false, 0},  {" 1", false, 0}};
    for (const auto& c : cases) {
        // -99 is a sentinel. The value is compared only on success, so a failing parse may leave
        // anything in it.
        double value = -99;
        EXPECT_EQ(parseDecimal(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(CommandLine, RefusesWhatItCannotRead) {
    // Batch options (-j, --suffix) need --out-dir. Single-render options (--plot, --save-state)
    // are refused with --out-dir. An option's value may not be the next option, --save-state being
    // refused when followed by --components. Repeats, contradictory pairs and out-of-range numbers
    // are refused: --block outside 1 to 8192, --rate outside 8000 to 768000 Hz.
    const struct {
        std::vector<std::string> arguments;
        const char* messagePart;
    } cases[] = {
        {{}, "no command"},
        {{"mix"}, "unknown command 'mix'"},
        {{"render", "in.wav"}, "missing arguments"},
        {{"render", "a", "b", "c"}, "too many arguments"},
        {{"render", "a", "b", "--key"}, "--key needs a value"},
        {{"render", "a", "b", "--block", "0"}, "--block takes a whole number of frames from 1 to 8192"},
        {{"render", "a", "b", "--block", "9000"}, "--block"},
        {{"render", "a", "b", "--block", "12x"}, "--block"},
        {{"render", "a", "b", "--set", "DRa1"}, "--set takes PARAM=VALUE"},
        {{"render", "a", "b", "--set", "=4:1"}, "--set takes PARAM=VALUE"},
        {{"render", "a", "b", "--preset", "1", "--state", "s"}, "only one of them"},
        {{"render", "a", "b", "--preset", "1", "--preset", "2"}, "--preset is given twice"},
        {{"render", "a", "b", "--volume", "3"}, "unknown option '--volume' for render"},
        {{"render", "a", "b", "-x"}, "unknown option '-x'"},
        {{"presets", "--set", "a=b"}, "unknown option '--set' for presets"},
        {{"info", "extra"}, "too many arguments"},
        {{"render", "a", "b", "--block", "64", "--block", "128"}, "--block is given twice"},
        {{"render", "a", "b", "--block", "1.5"}, "--block takes a whole number"},
        {{"render", "a", "b", "--save-state", "--components", "dir"}, "--save-state needs a value, but"},
        {{"render", "a", "b", "-j", "2"}, "-j applies to batches; give --out-dir DIR"},
        {{"render", "a", "b", "--suffix", "x"}, "--suffix applies to batches"},
        {{"render", "a", "--out-dir", "d", "--suffix", "a/b"}, "cannot hold '/'"},
        {{"render", "a", "--out-dir", "d", "-j", "0"}, "-j takes how many files"},
        {{"render", "a", "--out-dir", "d", "--plot", "p.png"}, "--plot draws one render"},
        {{"render", "a", "--out-dir", "d", "--save-state", "s.aupreset"},
         "--save-state writes one render's state; render one file (IN OUT) to save it"},
        {{"render", "--out-dir", "d"}, "--out-dir 'd' is given but no files to render"},
        {{"render", "a"}, "velmoranmc render IN... --out-dir DIR"},
        {{"-q", "-v", "info"}, "opposite things"},
        {{"--preset", "x", "render", "a", "b"}, "--preset comes after the command's name"},
        {{"help", "mix"}, "no help for 'mix'"},
        {{"curve"}, "usage: velmoranmc curve OUT.png"},
        {{"curve", "c.png", "--rate", "100"}, "--rate takes a sample rate"},
        {{"curve", "c.png", "--rate", "768001"}, "--rate takes a sample rate from 8000 to 768000 Hz"},
        {{"screenshot", "s.png", "--input", "i.wav", "--at", "-1"}, "--at takes a time"},
    };
    for (const auto& c : cases) {
        CommandLine command;
        ToolError error;
        EXPECT_FALSE(parseCommandLine(c.arguments, command, error)) << c.messagePart;
        // Every refusal in the table, whatever its cause, exits with kExitUsage.
        EXPECT_EQ(error.exitCode, kExitUsage);
        EXPECT_NE(error.message.find(c.messagePart), std::string::npos) << error.message;
    }
}

// The bar never reaches the terminal's last column, so it cannot wrap and scroll.
TEST(ProgressBar, FitsNarrowTerminals) {
    for (int columns : {200, 80, 40, 24, 12, 5, 3, 1, 0}) {
        const std::string line = ProgressBar::line("rendering", 57, columns);
        // The line is strictly shorter than the width, so for 0 or 1 columns it must be empty,
        // since max gives a limit of 1.
        EXPECT_LT(static_cast<int>(line.size()), std::max(columns, 1)) << columns << ": " << line;
        // The percentage is required only from 24 columns up; narrower lines may drop it to fit.
        if (columns >= 24) {
            EXPECT_NE(line.find("57%"), std::string::npos) << line;
        }
    }
    // The bar stays at 40 cells even with 80 columns free: 11 characters for "rendering [", 40 for
    // the cells and 6 for "] 100%" make 57.
    EXPECT_EQ(ProgressBar::line("rendering", 100, 80),
              "rendering [########################################] 100%");
}
