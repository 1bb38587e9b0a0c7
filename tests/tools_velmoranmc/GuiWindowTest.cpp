#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "ToolFixture.h"
#include "editor/X11TestWindow.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// `velmoranmc gui` running as a user starts it, in the fixture's home folder.
class GuiProcess {
public:
    // `display`: another X display than DISPLAY names.
    GuiProcess(const std::string& home, const std::vector<std::string>& arguments,
               const std::string& display = {}) {
        // Everything the child needs is made before the fork: it only redirects and executes.
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string item = *entry;
            if (item.rfind("HOME=", 0) != 0 && item.rfind("XDG_", 0) != 0 &&
                (display.empty() || item.rfind("DISPLAY=", 0) != 0))
                environment.push_back(item);
        }
        if (!display.empty()) environment.push_back("DISPLAY=" + display);
        environment.push_back("HOME=" + home);
        environment.push_back("XDG_CONFIG_HOME=" + home + "/.config");
        environment.push_back("XDG_DATA_HOME=" + home + "/.local/share");
        std::vector<std::string> words = {VMC_VELMORANMC_PATH, "gui"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv, envp;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        for (std::string& item : environment)
            envp.push_back(item.data());
        envp.push_back(nullptr);
        const std::string outPath = home + "/.gui-out", errPath = home + "/.gui-err";
        pid_ = ::fork();
        if (pid_ != 0) return;
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::chdir(home.c_str()) != 0) ::_exit(126);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ~GuiProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    void signal(int number) { ::kill(pid_, number); }
    // The exit status, or -1 when it did not end within `seconds`.
    int waitForExit(double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (Clock::now() < end) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

// Asks `done` until it answers true, for at most `seconds`; a busy machine only takes longer.
template <typename Done> bool eventually(Done done, double seconds = 120.0) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The id of the visible window with exactly this name, or empty; `display`: another X display than
// DISPLAY names.
std::string visibleWindow(const std::string& name, const std::string& display = {}) {
    std::string found;
    const std::string environment = display.empty() ? std::string() : "DISPLAY=" + display + " ";
    if (FILE* pipe = ::popen(
            (environment + "xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null").c_str(),
            "r")) {
        char line[64] = {};
        if (std::fgets(line, sizeof line, pipe) != nullptr) found = line;
        ::pclose(pipe);
    }
    while (!found.empty() && (found.back() == '\n' || found.back() == '\r'))
        found.pop_back();
    return found;
}

// Whether the pixels hold more than one colour: something is drawn there.
bool drawn(const std::vector<uint8_t>& pixels) {
    for (size_t i = 4; i < pixels.size(); ++i)
        if (pixels[i] != pixels[i % 4]) return true;
    return false;
}

// An X server of a test's own, to be taken away under a window.
class PrivateXServer {
public:
    PrivateXServer() {
        int ends[2];
        if (::pipe(ends) != 0) return;
        const std::string fd = std::to_string(ends[1]);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ends[0]);
            const int nothing = ::open("/dev/null", O_RDWR);
            ::dup2(nothing, STDOUT_FILENO);
            ::dup2(nothing, STDERR_FILENO);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ends[1]);
        // The server writes its display number once it accepts connections.
        char number[32] = {};
        size_t got = 0;
        while (pid_ > 0 && got + 1 < sizeof number) {
            const ssize_t n = ::read(ends[0], number + got, sizeof number - 1 - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
            if (number[got - 1] == '\n') break;
        }
        ::close(ends[0]);
        if (got > 1) display_ = ":" + std::string(number, got - 1);
    }
    ~PrivateXServer() { stop(); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& display() const { return display_; }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace

class GuiWindow : public ToolTest {
protected:
    // The window of a started `velmoranmc gui` once it is up: the tool has said so (its signal
    // handlers are in place by then) and the panel's own window inside it can be seen.
    std::string openedWindow() {
        const std::string name = "Velmoran Mastering Compressor";
        std::string window;
        const bool open = eventually([&] {
            if (contents(".gui-out").find("the panel is open") == std::string::npos) return false;
            window = visibleWindow(name);
            return !window.empty() && windowViewable(static_cast<uint32_t>(std::stoul(window)), kPanelDepth);
        });
        return open ? window : std::string();
    }
    // The host window, the view's window, the panel's window.
    static constexpr int kPanelDepth = 2;
};

TEST_F(GuiWindow, AKnobDraggedInTheWindowEndsUpInTheSavedState) {
    const std::string unavailable = windowTestsUnavailable();
    if (!unavailable.empty()) GTEST_SKIP() << "window test skipped: " << unavailable;
    const std::string key = "DGn1"; // channel 1's discrete gain, the big knob
    const ToolResult before = run({"params"});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    ASSERT_TRUE(parameterTable(before.out).count(key)) << before.out;

    GuiProcess gui(folder().path(), {"--save-state", "after.aupreset"});
    const std::string window = openedWindow();
    ASSERT_FALSE(window.empty()) << contents(".gui-out") << contents(".gui-err");
    // The knob's centre on the panel is at (337, 419), below the 24-point toolbar.
    const auto knob = [&] {
        return windowPixels(static_cast<uint32_t>(std::stoul(window)), 307, 389, 60, 60);
    };
    std::vector<uint8_t> drawnKnob;
    ASSERT_TRUE(eventually([&] { return drawn(drawnKnob = knob()); })) << "the knob was never drawn";

    // Dragged upwards; the knob turns once the tool has taken the drag. The pointer is the X server's
    // and no test owns it alone: a drag that something else disturbed is dragged again.
    const auto drag = [&] {
        return runXdotool({"mousemove", "--window", window, "337", "419"}) &&
               runXdotool({"mousedown", "1"}) &&
               runXdotool({"mousemove", "--window", window, "337", "390"}) &&
               runXdotool({"mousemove", "--window", window, "337", "350"}) && runXdotool({"mouseup", "1"});
    };
    bool turned = false;
    for (int attempt = 0; attempt < 5 && !turned; ++attempt) {
        ASSERT_TRUE(drag());
        turned = eventually([&] { return knob() != drawnKnob; }, 30.0);
    }
    ASSERT_TRUE(turned) << "the knob never turned";
    ASSERT_TRUE(runXdotool({"windowclose", window}));
    ASSERT_EQ(gui.waitForExit(120.0), 0) << contents(".gui-err");
    EXPECT_NE(contents(".gui-out").find("state saved to 'after.aupreset'"), std::string::npos)
        << contents(".gui-out");

    const ToolResult after = run({"params", "--state", "after.aupreset"});
    ASSERT_EQ(after.exitCode, 0) << after.err;
    const auto was = parameterTable(before.out).at(key);
    const auto now = parameterTable(after.out).at(key);
    EXPECT_NE(now[3], was[3]) << "current value of " << key << " still " << was[3];
}

// Each way of ending the tool from outside saves the state: SIGHUP is a closed terminal.
TEST_F(GuiWindow, SignalsEndTheWindowCleanlyAndSaveTheState) {
    const std::string unavailable = windowTestsUnavailable();
    if (!unavailable.empty()) GTEST_SKIP() << "window test skipped: " << unavailable;
    // Music, then as long a silence, over and over: the needles swing all the time, however late the
    // panel is first drawn (a steady programme lets them settle before a slow build draws it).
    TestAudio swinging = makeProgramme(2, 0.75);
    for (auto& channel : swinging.channels)
        channel.resize(2 * channel.size(), 0.0f);
    ASSERT_TRUE(writeAudio(path("in.wav"), swinging));
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signalNumber));
        const std::string state = "s" + std::to_string(signalNumber) + ".aupreset";
        GuiProcess gui(folder().path(), {"--input", "in.wav", "--set", "DRa1=4:1", "--save-state", state});
        const std::string window = openedWindow();
        ASSERT_FALSE(window.empty()) << contents(".gui-out") << contents(".gui-err");
        // Stopped while it plays: once the meters have moved.
        const auto panel = [&] {
            return windowPixels(static_cast<uint32_t>(std::stoul(window)), 0, 24, 1024, 576);
        };
        std::vector<uint8_t> first;
        ASSERT_TRUE(eventually([&] { return drawn(first = panel()); })) << "the panel was never drawn";
        ASSERT_TRUE(eventually([&] { return panel() != first; })) << "the meters never moved";
        gui.signal(signalNumber);
        ASSERT_EQ(gui.waitForExit(120.0), 0) << contents(".gui-err");
        const ToolResult saved = run({"params", "--state", state});
        ASSERT_EQ(saved.exitCode, 0) << saved.err;
        EXPECT_EQ(parameterTable(saved.out).at("DRa1")[3], "4:1");
    }
}

// The X server going away is not a normal end: the state is saved, and the tool says what happened.
TEST_F(GuiWindow, ALostDisplayIsSaidAndEndsWithAFailure) {
    const std::string unavailable = windowTestsUnavailable();
    if (!unavailable.empty()) GTEST_SKIP() << "window test skipped: " << unavailable;
    PrivateXServer server;
    ASSERT_FALSE(server.display().empty()) << "no X server of the test's own could be started";
    GuiProcess gui(folder().path(), {"--set", "DRa1=4:1", "--save-state", "s.aupreset"}, server.display());
    ASSERT_TRUE(eventually([&] {
        return contents(".gui-out").find("the panel is open") != std::string::npos &&
               !visibleWindow("Velmoran Mastering Compressor", server.display()).empty();
    })) << contents(".gui-err");
    server.stop();
    ASSERT_EQ(gui.waitForExit(120.0), 1) << contents(".gui-err");
    EXPECT_NE(contents(".gui-err").find("velmoranmc: the connection to the X display was lost"),
              std::string::npos)
        << contents(".gui-err");
    const ToolResult saved = run({"params", "--state", "s.aupreset"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(parameterTable(saved.out).at("DRa1")[3], "4:1");
}
