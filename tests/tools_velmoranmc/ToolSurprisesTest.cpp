#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "ToolFixture.h"

// What used to go wrong without a word: each case now gives a warning, a refusal or the right file.
class ToolSurprises : public ToolTest {
protected:
    void SetUp() override { ASSERT_TRUE(writeAudio(path("in.wav"), makeProgramme(2, 1.0))); }

    bool noTemporaryFiles(const std::string& below = {}) const {
        for (const std::string& name : folder().entries(below))
            if (name.find(".velmoranmc-") != std::string::npos) return false;
        return true;
    }
    // Waits until `process` has begun writing its temporary file below `below`, then stops it there
    // (SIGSTOP), so that a signal sent next finds it writing however fast the render is. False when
    // nothing was written within a generous bound, or the render ended before it could be stopped.
    bool stoppedWhileWriting(pid_t process, const std::string& below = {}) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (noTemporaryFiles(below)) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (::kill(process, SIGSTOP) != 0) return false;
        // Stopped once its state in /proc says so.
        const std::string statPath = "/proc/" + std::to_string(process) + "/stat";
        for (;;) {
            std::ifstream stat(statPath);
            std::string pid, name, state;
            if (!(stat >> pid >> name >> state)) return false;
            if (state == "T") break;
            std::this_thread::yield();
        }
        return !noTemporaryFiles(below);
    }
    // The "in" or "out" row of the summary: its sample peak, e.g. "+2.1" of "+2.1 dBFS".
    static std::string peakOf(const std::string& out, const char* row) {
        for (const std::string& line : linesOf(out))
            if (line.rfind(std::string("  ") + row + " ", 0) == 0) {
                std::stringstream columns(line);
                std::string previous, word;
                while (columns >> word) {
                    if (word == "dBFS") return previous;
                    previous = word;
                }
            }
        return {};
    }
};

TEST_F(ToolSurprises, KeyInWithoutAKeyFileIsWarnedAbout) {
    const ToolResult warned = run({"render", "in.wav", "out.wav", "--set", "keyI=In"});
    ASSERT_EQ(warned.exitCode, 0) << warned.err;
    EXPECT_NE(warned.err.find("warning: Key In is on (from the settings) but no --key file is given"),
              std::string::npos)
        << warned.err;
    const ToolResult quiet = run({"-q", "render", "in.wav", "out2.wav", "--set", "keyI=In"});
    ASSERT_EQ(quiet.exitCode, 0);
    EXPECT_TRUE(quiet.err.empty() && quiet.out.empty()) << quiet.err << quiet.out;
    const ToolResult plain = run({"render", "in.wav", "out3.wav"});
    EXPECT_TRUE(plain.err.empty()) << plain.err;
}

// Whole-number formats hold the output at full scale; the summary reports what the file holds.
TEST_F(ToolSurprises, PeakOfAWholeNumberFormatIsThePeakInTheFile) {
    const std::vector<std::string> hot = {"--set", "OGn1=24", "--set", "DGn1=24",
                                          "--set", "OGn2=24", "--set", "DGn2=24"};
    auto render = [&](const std::string& out) {
        std::vector<std::string> arguments = {"render", "in.wav", out};
        arguments.insert(arguments.end(), hot.begin(), hot.end());
        return run(arguments);
    };
    const ToolResult floating = render("hot.wav");
    ASSERT_EQ(floating.exitCode, 0) << floating.err;
    ASSERT_EQ(peakOf(floating.out, "out").front(), '+') << floating.out;
    const ToolResult whole = render("hot.flac");
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(peakOf(whole.out, "out"), "0.0") << whole.out;
    EXPECT_NE(whole.out.find("(held at full scale in the file)"), std::string::npos) << whole.out;
}

TEST_F(ToolSurprises, ShortAndCutOffInputsAreNamed) {
    ASSERT_TRUE(writeAudio(path("short.wav"), makeProgramme(2, 0.2)));
    const ToolResult brief = run({"render", "short.wav", "out.wav"});
    ASSERT_EQ(brief.exitCode, 0) << brief.err;
    EXPECT_NE(brief.out.find("- (under 0.4 s)"), std::string::npos) << brief.out;
    EXPECT_NE(brief.err.find("too short for an integrated loudness"), std::string::npos) << brief.err;

    std::filesystem::resize_file(path("in.wav"), std::filesystem::file_size(path("in.wav")) / 2);
    const ToolResult cut = run({"render", "in.wav", "out.wav"});
    ASSERT_EQ(cut.exitCode, 0) << cut.err;
    EXPECT_NE(cut.err.find("ends before the audio its header promises"), std::string::npos) << cut.err;
}

// A few NaN samples do not make the input read "-inf LUFS": the input is measured as the unit
// hears it, and the samples are counted.
TEST_F(ToolSurprises, NonFiniteInputSamplesAreCountedAndMeasuredAsSilence) {
    TestAudio audio = makeProgramme(2, 1.0);
    for (size_t at : {100u, 20000u, 30001u})
        audio.channels[0][at] = std::nanf("");
    ASSERT_TRUE(writeAudio(path("nan.wav"), audio));
    const ToolResult result = run({"render", "nan.wav", "out.wav"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.find("-inf"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("non-finite samples (NaN, infinity): in 3"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("warning: input 'nan.wav' holds 3 non-finite samples"), std::string::npos)
        << result.err;
}

TEST_F(ToolSurprises, OutputsKeepTheirProtectionAndLinks) {
    // A read-only file is refused and left alone, also for the superuser.
    writeText("locked.wav", "keep me");
    ASSERT_EQ(::chmod(path("locked.wav").c_str(), 0444), 0);
    expectFailure(run({"render", "in.wav", "locked.wav"}), 5, "it is read-only");
    EXPECT_EQ(contents("locked.wav"), "keep me");
    writeText("locked.aupreset", "keep me");
    ASSERT_EQ(::chmod(path("locked.aupreset").c_str(), 0444), 0);
    expectFailure(run({"render", "in.wav", "out.wav", "--save-state", "locked.aupreset"}), 5, "read-only");
    EXPECT_NE(::access(path("out.wav").c_str(), F_OK), 0) << "refused before rendering";

    // A replaced file keeps its permissions.
    writeText("mine.wav", "old");
    ASSERT_EQ(::chmod(path("mine.wav").c_str(), 0640), 0);
    ASSERT_EQ(run({"render", "in.wav", "mine.wav"}).exitCode, 0);
    struct stat info {};
    ASSERT_EQ(::stat(path("mine.wav").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A link is written through: the link stays, its target gets the audio.
    ASSERT_EQ(::mkdir(path("takes").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("takes/final.wav", path("current.wav").c_str()), 0);
    ASSERT_EQ(run({"render", "in.wav", "current.wav"}).exitCode, 0);
    ASSERT_EQ(::lstat(path("current.wav").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(audioOf("takes/final.wav").frames(), 44100u);
    EXPECT_TRUE(noTemporaryFiles());
}

TEST_F(ToolSurprises, SaveStateProblemsAreFoundBeforeRendering) {
    expectFailure(run({"render", "in.wav", "out.wav", "--save-state", "no/such/folder/s.aupreset"}), 5,
                  "cannot write state file");
    EXPECT_NE(::access(path("out.wav").c_str(), F_OK), 0);
}

TEST_F(ToolSurprises, StateOfAnotherComponentTypeIsRefused) {
    // Subtype 'VlMC' and maker 'Tqzm' as the compressor's, but a music device's type 'aumu'.
    writeText("device.aupreset",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>type</key><integer>1635085685</integer><key>subtype</key><integer>1450986819</integer>"
              "<key>manufacturer</key><integer>1416780397</integer><key>data</key><data>AAAA</data>"
              "</dict></plist>\n");
    expectFailure(run({"render", "in.wav", "out.wav", "--state", "device.aupreset"}), 3,
                  "belongs to another plug-in");
}

// A named pipe with no writer would block the open itself: refused at once, in each command.
TEST_F(ToolSurprises, AStateFileThatIsANamedPipeIsRefusedNotWaitedFor) {
    ASSERT_EQ(::mkfifo(path("state.aupreset").c_str(), 0644), 0);
    const std::vector<std::vector<std::string>> commands = {
        {"render", "in.wav", "out.wav"}, {"params"}, {"screenshot", "shot.png"}, {"curve", "curve.png"}};
    for (std::vector<std::string> arguments : commands) {
        SCOPED_TRACE(arguments[0]);
        arguments.insert(arguments.end(), {"--state", "state.aupreset"});
        expectFailure(runWithin(60, arguments), 3,
                      "cannot read state file 'state.aupreset': not a regular file");
    }
    EXPECT_NE(::access(path("out.wav").c_str(), F_OK), 0);
}

// An interrupted render leaves neither the output nor its hidden temporary file.
TEST_F(ToolSurprises, SignalsRemoveTheTemporaryFile) {
    ASSERT_TRUE(writeAudio(path("long.wav"), makeProgramme(2, 120.0)));
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(strsignal(signalNumber));
        const pid_t tool = startTool(folder().path(), {"render", "long.wav", "out.wav"});
        ASSERT_GT(tool, 0);
        ASSERT_TRUE(stoppedWhileWriting(tool)) << "the render was not caught writing";
        // Delivered when the tool goes on.
        ::kill(tool, signalNumber);
        ::kill(tool, SIGCONT);
        int status = 0;
        ASSERT_EQ(::waitpid(tool, &status, 0), tool);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
        EXPECT_TRUE(noTemporaryFiles());
        EXPECT_NE(::access(path("out.wav").c_str(), F_OK), 0);
    }
}

// A batch's child that dies by a signal cannot clean up after itself: its parent does.
TEST_F(ToolSurprises, ABatchRemovesTheTemporaryFileOfAChildThatCrashed) {
    ASSERT_TRUE(writeAudio(path("long.wav"), makeProgramme(2, 120.0)));
    const pid_t tool = startTool(folder().path(), {"render", "long.wav", "--out-dir", "out", "-j", "1"});
    ASSERT_GT(tool, 0);
    // The render runs in the tool's only child, which exists before anything is written.
    pid_t child = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (child == 0 && std::chrono::steady_clock::now() < end) {
        std::ifstream childrenList("/proc/" + std::to_string(tool) + "/task/" + std::to_string(tool) +
                                   "/children");
        if (!(childrenList >> child)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(child, 0) << "no child of the tool";
    ASSERT_TRUE(stoppedWhileWriting(child, "out")) << "the render was not caught writing";
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(tool, &status, 0), tool);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_TRUE(noTemporaryFiles("out"));
    EXPECT_TRUE(folder().entries("out").empty());
}

TEST_F(ToolSurprises, DamagedComponentsAreNamedNotLoaded) {
    const std::string bundle = "elsewhere/VelmoranMC.component";
    const std::string binary = bundle + "/Contents/MacOS/VelmoranMC";
    const std::string plist = bundle + "/Contents/Info.plist";
    const struct {
        const char* name;
        std::function<void()> damage;
        const char* part;
    } cases[] = {
        {"cut-off binary",
         [&] { std::filesystem::resize_file(path(binary), std::filesystem::file_size(path(binary)) / 2); },
         "is damaged: '"},
        {"not a library", [&] { writeText(binary, "#!/bin/sh\necho hello\n"); }, "not a loadable library"},
        {"no entry point",
         [&] {
             std::string text = contents(plist);
             text.replace(text.find("AUV2AdapterEntry"), 16, "NoSuchEntryPoint");
             writeText(plist, text);
         },
         "no entry point 'NoSuchEntryPoint'"},
        {"damaged Info.plist", [&] { writeText(plist, "<plist><dict><key>AudioComp"); },
         "Info.plist' is damaged"},
        {"empty component list",
         [&] {
             std::string text = contents(plist);
             const size_t start = text.find("<array>"), end = text.find("</array>");
             text.replace(start, end - start, "<array>");
             writeText(plist, text);
         },
         "Info.plist' lists no components (AudioComponents is missing or empty)"},
        {"malformed subtype",
         [&] {
             std::string text = contents(plist);
             const size_t start = text.find("<string>", text.find("<key>subtype</key>")) + 8;
             text.replace(start, text.find("</string>", start) - start, "VlM");
             writeText(plist, text);
         },
         "Info.plist': the subtype of AudioComponents entry 1 is 'VlM', not four characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(copyBuiltComponentTo("elsewhere"));
        c.damage();
        expectFailure(run({"--components", "elsewhere", "info"}), 4, c.part);
    }
}
