#include <gtest/gtest.h>

#include "tools/velmoranmc/CommandLine.h"

using namespace velmoranmc;

TEST(CommandLine, ReadsRenderWithEveryOption) {
    CommandLine command;
    ToolError error;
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
    EXPECT_EQ(command.blockSize, 256u);
    ASSERT_EQ(command.settings.size(), 2u);
    EXPECT_EQ(command.settings[1], "Discrete Ratio 2=3:1");
}

TEST(CommandLine, DemoFolderAndDoubleDash) {
    CommandLine command;
    ToolError error;
    ASSERT_TRUE(parseCommandLine({"demo"}, command, error));
    EXPECT_TRUE(command.positionals.empty());
    EXPECT_EQ(command.blockSize, 512u);
    ASSERT_TRUE(parseCommandLine({"demo", "--", "-odd name"}, command, error));
    ASSERT_EQ(command.positionals.size(), 1u);
    EXPECT_EQ(command.positionals[0], "-odd name");
    ASSERT_TRUE(parseCommandLine({"render", "a", "b", "--help"}, command, error));
    EXPECT_EQ(command.subcommand, Subcommand::Help);
}

TEST(CommandLine, RefusesWhatItCannotRead) {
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
    };
    for (const auto& c : cases) {
        CommandLine command;
        ToolError error;
        EXPECT_FALSE(parseCommandLine(c.arguments, command, error)) << c.messagePart;
        EXPECT_EQ(error.exitCode, kExitUsage);
        EXPECT_NE(error.message.find(c.messagePart), std::string::npos) << error.message;
    }
}
