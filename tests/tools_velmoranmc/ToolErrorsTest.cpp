/*
 * Runs the tool's command line against files laid out in a temporary folder and checks that each
 * bad invocation fails with the expected exit code and message. SetUp provides ordinary audio, a
 * key at another rate, a key longer than the input, a folder and a text file named like audio, and
 * a hard and a symbolic link to the input. The cases expect 2 for command-line mistakes, 3 for
 * unreadable inputs, 4 for component folders, 5 for outputs that cannot be written and 1 when
 * every file of a batch fails.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "ToolFixture.h"

// Problems with files and the command line are found before the component is opened, so
// these hold whether or not a component is at hand.
class ToolErrors : public ToolTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(writeAudio(path("in.wav"), makeProgramme(2, 1.0)));
        // Half a second at 48000 Hz, against the input's 44100 Hz, for the rate mismatch case.
        ASSERT_TRUE(writeAudio(path("key48k.wav"), makeProgramme(1, 0.5, 48000)));
        // 1.5 s at 44100 Hz is 66150 frames, longer than in.wav's 44100, which is the pair of
        // numbers the expected message quotes.
        ASSERT_TRUE(writeAudio(path("longkey.wav"), makeProgramme(1, 1.5)));
        // Named as OUT in one case so that writing over the key file is refused.
        ASSERT_TRUE(writeAudio(path("key.wav"), makeProgramme(2, 0.5)));
        // A folder whose name looks like audio, to be refused as input.
        ASSERT_EQ(mkdir(path("folder.wav").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(path("empty").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
        writeText("text.wav", "not audio at all");
        // A second name for in.wav's data, so the refusal to overwrite the input must see through
        // it.
        ASSERT_EQ(link(path("in.wav").c_str(), path("hard.wav").c_str()), 0);
        // Used as the input while OUT names in.wav, the file it points to.
        ASSERT_EQ(symlink(path("in.wav").c_str(), path("soft.wav").c_str()), 0);
    }
};

TEST_F(ToolErrors, EachProblemIsOneLineWithTheExitCodeOfItsKind) {
    // Byte contents before any case runs, compared after all of them.
    const std::string original = contents("in.wav");
    // Cases run one after another in the same folder; since none may leave a file behind, each
    // sees the layout SetUp made.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string part;
    } cases[] = {
        {{"render", "missing.wav", "out.wav"},
         3,
         "cannot read input 'missing.wav': No such file or directory"},
        {{"render", "folder.wav", "out.wav"}, 3, "is a folder"},
        {{"render", "text.wav", "out.wav"}, 3, "cannot read input 'text.wav' as audio"},
        {{"render", "in.wav", "out.wav", "--key", "missing.wav"}, 3, "cannot read key file 'missing.wav'"},
        {{"render", "in.wav", "out.wav", "--key", "key48k.wav"},
         3,
         "key file 'key48k.wav' runs at 48000 Hz; it must match the input's 44100 Hz"},
        {{"render", "in.wav", "out.wav", "--key", "longkey.wav"},
         3,
         "key file 'longkey.wav' is longer than the input (66150 frames against 44100); it may be as long or "
         "shorter (shorter ones are padded with silence)"},
        {{"render", "in.wav", "out.wav", "--state", "missing.aupreset"}, 3, "cannot read state file"},
        {{"render", "in.wav", "in.wav"}, 2, "refusing to write OUT 'in.wav' over the input file"},
        {{"render", "in.wav", "sub/../in.wav"}, 2, "over the input file"},
        {{"render", "in.wav", "hard.wav"}, 2, "refusing to write OUT 'hard.wav' over the input file"},
        {{"render", "soft.wav", "in.wav"}, 2, "over the input file"},
        {{"render", "in.wav", "key.wav", "--key", "key.wav"}, 2, "over the key file"},
        {{"render", "in.wav", "out.wav", "--save-state", "in.wav"},
         2,
         "refusing to write --save-state 'in.wav'"},
        {{"render", "in.wav", "out.wav", "--save-state", "out.wav"}, 2, "name the same file"},
        {{"render", "in.wav", "out.xyz"}, 2, "cannot tell the output format of 'out.xyz'"},
        {{"render", "in.wav"}, 2, "missing arguments; usage: velmoranmc render IN OUT"},
        {{"render", "in.wav", "out.wav", "--block", "0"}, 2, "--block"},
        {{"render", "in.wav", "out.wav", "--preset", "1", "--state", "s.aupreset"}, 2, "only one of them"},
        {{"presets", "--components", "empty"}, 4, "no component bundle (*.component) in 'empty'"},
        {{"info", "--components", "nowhere"}, 4, "--components 'nowhere' is not a folder"},
        {{"mix"}, 2, "unknown command 'mix'"},
    };
    for (const auto& c : cases) {
        // A single-word command such as mix has only one argument, so the trace then shows just
        // the expected message.
        SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[0] + " " + c.arguments[1] + " " + c.part : c.part);
        const ToolResult result = run(c.arguments);
        expectFailure(result, c.exitCode, c.part);
        // No case may leave out.wav behind, including those that name it as the output.
        EXPECT_NE(access(path("out.wav").c_str(), F_OK), 0);
    }
    EXPECT_TRUE(contents("in.wav") == original) << "the input file changed";
    // No temporary file is left anywhere.
    for (const std::string& name : folder().entries())
        EXPECT_EQ(name.find(".velmoranmc-"), std::string::npos) << name;
}

// Messages that used to name the wrong thing or claim what did not happen.
TEST_F(ToolErrors, MessagesSayWhatWentWrongWithWhat) {
    // Failures found while writing outputs or running a batch, where the last line must name the
    // folder or the count actually involved.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string part; // in the last line of standard error
    } cases[] = {
        // The folder takes no new file, not the file itself.
        {{"render", "in.wav", "out.wav", "--save-state", "/sys/s.aupreset"},
         5,
         "cannot write state file '/sys/s.aupreset': cannot make a file in the folder '/sys': "},
        {{"render", "in.wav", "out.wav", "--plot", "sub/none/p.png"},
         5,
         "cannot write plot 'sub/none/p.png': the folder 'sub/none' does not exist"},
        {{"render", "text.wav", "--out-dir", "outs"}, 1, "the file failed; nothing was rendered"},
        {{"render", "text.wav", "folder.wav", "--out-dir", "outs"},
         1,
         "all 2 files failed; nothing was rendered"},
        {{"render", "--out-dir", "none"}, 2, "--out-dir 'none' is given but no files to render"},
        {{"curve", "c.png", "--rate", "800000"}, 2, "--rate takes a sample rate from 8000 to 768000 Hz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        const ToolResult result = run(c.arguments);
        // The exit code is checked apart from the message, with standard error printed on a
        // mismatch.
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        const std::vector<std::string> lines = linesOf(result.err);
        // An empty standard error fails the case here instead of reading past an empty list.
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(c.part), std::string::npos) << lines.back();
    }
    // --out-dir 'none' had nothing to render, so the tool must not have made the folder.
    EXPECT_NE(access(path("none").c_str(), F_OK), 0) << "a folder made for no files";
}

TEST_F(ToolErrors, HelpAndVersionGoToStandardOutput) {
    const ToolResult help = run({"help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("render IN OUT"), std::string::npos);
    EXPECT_TRUE(help.err.empty());
    const ToolResult version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "velmoranmc 1.5.1\n");
}
