/*
 * Tests the tool's screenshot and gui commands with DISPLAY removed, or pointed at a display
 * nothing answers. A screenshot must have the bundle background's width, and its height plus two
 * 48-pixel bars. It must also differ with the input's channel count and with how much of the file
 * was rendered. Every bad invocation must fail with one line and the exit code of its kind.
 * DisplayForTool sets DISPLAY for a scope and puts the old value back on destruction, and pngSize
 * reads a PNG's width and height from its header bytes.
 */
#include <stdlib.h>
#include <sys/stat.h>

#include <optional>

#include "ToolFixture.h"

namespace {

// DISPLAY as the tool sees it for one scope; nullopt removes it.
class DisplayForTool {
public:
    explicit DisplayForTool(const std::optional<std::string>& value) {
        // Saves the current value first, so the destructor can restore it or, when it was unset,
        // unset it again.
        if (const char* old = std::getenv("DISPLAY")) saved_ = old;
        if (value)
            setenv("DISPLAY", value->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    ~DisplayForTool() {
        if (saved_)
            setenv("DISPLAY", saved_->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

private:
    // Empty when DISPLAY was not set on construction.
    std::optional<std::string> saved_;
};

struct PngSize {
    uint32_t width = 0, height = 0;
};

PngSize pngSize(const std::string& bytes) {
    // Anything shorter than 24 bytes, or without PNG at offset 1 and IHDR at offset 12, gives the
    // default 0 x 0.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) return {};
    const auto word = [&bytes](size_t at) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
        return value;
    };
    return {word(16), word(20)};
}

std::string fileContents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

class PanelCommands : public ToolTest {
protected:
    // The panel's background at two pixels per point, as the bundle carries it.
    static PngSize background() {
        return pngSize(fileContents(std::string(VMC_TEST_COMPONENTS_DIR) +
                                    "/VelmoranMC.component/Contents/Resources/Background.png"));
    }
};

TEST_F(PanelCommands, ScreenshotDrawsTheWholeEditorAtTwoPixelsPerPointWithoutAnXServer) {
    DisplayForTool noDisplay(std::nullopt);
    const PngSize panel = background();
    ASSERT_EQ(panel.width, 2048u);
    ASSERT_GT(panel.height, 0u);
    // The width stays 2048 and the height grows by 96 pixels over the background's.
    const PngSize expected{2048, panel.height + 2 * 48}; // toolbar and information bar, 24 points each

    ToolResult result = run({"screenshot", "panel.png"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("panel.png"), std::string::npos) << result.out;
    const PngSize plain = pngSize(contents("panel.png"));
    EXPECT_EQ(plain.width, expected.width);
    EXPECT_EQ(plain.height, expected.height);

    // A mono file gives the mono panel: the same size, another picture than a stereo file's.
    ASSERT_TRUE(writeAudio(path("mono.wav"), makeProgramme(1, 1.0)));
    ASSERT_TRUE(writeAudio(path("stereo.wav"), makeProgramme(2, 1.0)));
    for (const char* name : {"mono", "stereo"}) {
        result = run(
            {"screenshot", std::string(name) + ".png", "--input", std::string(name) + ".wav", "--at", "0"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const PngSize size = pngSize(contents(std::string(name) + ".png"));
        EXPECT_EQ(size.width, expected.width) << name;
        EXPECT_EQ(size.height, expected.height) << name;
    }
    EXPECT_NE(contents("mono.png"), contents("stereo.png"));

    // Rendering the file moves the meters.
    result = run({"screenshot", "loud.png", "--input", "stereo.wav", "--set", "Mtr1=Output"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Same input and meter setting as loud.png but with --at 0, so the two pictures differ only in
    // that option.
    result = run({"screenshot", "quiet.png", "--input", "stereo.wav", "--at", "0", "--set", "Mtr1=Output"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(contents("loud.png"), contents("quiet.png"));
}

TEST_F(PanelCommands, EachProblemIsOneLineWithTheExitCodeOfItsKind) {
    DisplayForTool noDisplay(std::nullopt);
    ASSERT_TRUE(writeAudio(path("in.wav"), makeProgramme(2, 1.0)));
    ASSERT_EQ(mkdir(path("folder").c_str(), 0755), 0);
    // Each case gives the arguments, the exit code expected and a piece the single error line must
    // contain.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string part;
    } cases[] = {
        {{"screenshot"}, 2, "missing arguments; usage: velmoranmc screenshot OUT.png"},
        {{"screenshot", "a.png", "--at", "1"}, 2, "give --input FILE as well"},
        {{"screenshot", "a.png", "--input", "in.wav", "--at", "-1"}, 2, "--at takes a time in seconds"},
        {{"screenshot", "a.png", "--input", "in.wav", "--at", "nan"}, 2, "--at takes a time in seconds"},
        {{"screenshot", "a.png", "--input", "in.wav", "--at", "2.5"}, 2, "is past the end of 'in.wav' (1 s)"},
        {{"screenshot", "a.png", "--input", "in.wav", "--at", "1.0001"},
         2,
         "--at 1.0001 s is past the end of 'in.wav' (1 s)"},
        {{"screenshot", "in.wav", "--input", "in.wav"},
         2,
         "refusing to write OUT.png 'in.wav' over the input"},
        {{"screenshot", "a.png", "--input", "missing.wav"}, 3, "cannot read input 'missing.wav'"},
        {{"screenshot", "a.png", "--set", "DRa1=99:1"}, 2, "DRa1"},
        {{"screenshot", "folder/none/a.png"},
         5,
         "cannot write OUT.png 'folder/none/a.png': the folder 'folder/none' does not exist"},
        {{"gui", "extra"}, 2, "too many arguments"},
        {{"gui", "--at", "1"}, 2, "unknown option '--at' for gui"},
        {{"gui"}, 1, "cannot open a window: no X display is set"},
    };
    for (const auto& c : cases) {
        // The trace names the command and its first argument, which is enough to tell the cases
        // sharing a command apart.
        SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
        expectFailure(run(c.arguments), c.exitCode, c.part);
    }
    // Nothing half-written (the unit's own data and settings folders aside).
    std::vector<std::string> left = folder().entries();
    // The tool may create these two folders while running; everything else must be what the test
    // made itself.
    std::erase_if(left, [](const std::string& name) { return name == ".local" || name == ".config"; });
    EXPECT_EQ(left, std::vector<std::string>({"folder", "in.wav"}));
    // A display number no X server on this machine answers (none has its socket or lock file).
    std::string unused;
    // Scans display numbers 97 to 999 for one with neither a socket nor a lock file in /tmp; the
    // first such number becomes the value, e.g. ":97".
    for (int n = 97; n < 1000 && unused.empty(); ++n) {
        const std::string number = std::to_string(n);
        struct stat st;
        if (stat(("/tmp/.X11-unix/X" + number).c_str(), &st) != 0 &&
            stat(("/tmp/.X" + number + "-lock").c_str(), &st) != 0)
            unused = ":" + number;
    }
    // Stops here when every number in the range is taken.
    ASSERT_FALSE(unused.empty());
    DisplayForTool deadDisplay(unused);
    // With DISPLAY set but unreachable, gui must name that display and still exit with 1, unlike
    // the unset case above.
    expectFailure(run({"gui"}), 1, "cannot open a window: the X display '" + unused + "' cannot be reached");
}
