/*
 * Tests the user-facing platform calls: message boxes sent to a replaceable sink or to stderr, URL
 * opening through an opener program the tests swap for a shell script, and a replaceable
 * millisecond clock. The script logs its arguments to a file, so the tests can see exactly what
 * openURL passed, and whether the opener ran at all.
 */
#include "common/ScopedVariable.h"
#include "common/TemporaryFolder.h"
#include "framework/platform/TQPlatform.h"
#include "sdk/appkit/AppKit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

struct Captured {
    int calls = 0;
    std::string title, text;
};

// context is the Captured given to AKSetMessageSink; each call counts itself and keeps the latest
// title and text.
void capture(void* context, const char* title, const char* text) {
    auto* captured = static_cast<Captured*>(context);
    ++captured->calls;
    captured->title = title;
    captured->text = text;
}

// A stand-in opener that records its arguments, one per line, and exits with `status`.
std::filesystem::path writeOpener(const TemporaryFolder& folder, int status, const char* extra = "") {
    auto script = folder / "opener";
    auto log = folder / "arguments";
    // The log holds the argument count first, then each argument on its own line, so "1\nX\n"
    // means exactly one argument X. extra runs after the logging and before the exit.
    writeTextFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + log.string() + "'\n" + extra +
                              "exit " + std::to_string(status) + "\n");
    // Owner read, write and execute, so the script can be started directly.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

struct OpenerGuard {
    // Resets the opener when the test ends, even after a failed assertion, so later tests do not
    // start a script from a removed folder.
    ~OpenerGuard() { setURLOpenerForTesting(nullptr); }
};

uint32_t fixedClock() {
    return 0xFFFFFFF0u;
}

} // namespace

TEST(MessageBox, HandsTitleAndTextToTheSink) {
    Captured captured;
    AKSetMessageSink(capture, &captured);
    EXPECT_TRUE(showMessageBox("Plugin Info...", "Velmoran 1.5.1"));
    EXPECT_EQ(captured.calls, 1);
    EXPECT_EQ(captured.title, "Plugin Info...");
    EXPECT_EQ(captured.text, "Velmoran 1.5.1");
    // A missing title or text is refused before the sink is called, so the count stays at 1.
    EXPECT_FALSE(showMessageBox(nullptr, "text"));
    EXPECT_FALSE(showMessageBox("title", nullptr));
    EXPECT_EQ(captured.calls, 1);

    AKSetMessageSink(nullptr, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(showMessageBox("Title", "Text"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Title: Text\n");
}

TEST(OpenURL, PassesTheAddressAsOneArgumentWithoutAShell) {
    TemporaryFolder folder;
    OpenerGuard guard;
    setURLOpenerForTesting(writeOpener(folder, 0).c_str());
    const char* address = "https://example.com/a b?x=1&y=$(touch pwned);`id`";
    EXPECT_TRUE(openURL(address));
    // The spaces, $( ) and backquotes reach the opener unchanged as one argument, and no file
    // named pwned appears, so nothing in the address ran as a command.
    EXPECT_EQ(readTextFile(folder / "arguments"), std::string("1\n") + address + "\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(OpenURL, RefusesAddressesThatAreNoAddress) {
    TemporaryFolder folder;
    OpenerGuard guard;
    setURLOpenerForTesting(writeOpener(folder, 0).c_str());
    // An empty address or one starting with a dash is refused before the opener starts, as no
    // argument log is written.
    for (const char* address : {"-x", "--help", ""}) {
        EXPECT_FALSE(openURL(address)) << address;
        EXPECT_FALSE(std::filesystem::exists(folder / "arguments")) << address;
    }
    EXPECT_FALSE(openURL(nullptr));
}

TEST(OpenURL, ReportsTheOpenersFailure) {
    TemporaryFolder folder;
    OpenerGuard guard;
    setURLOpenerForTesting(writeOpener(folder, 4).c_str());
    // A nonzero exit, a missing opener file and a name not found on PATH each count as failure.
    EXPECT_FALSE(openURL("https://example.com"));
    setURLOpenerForTesting((folder / "no-such-opener").c_str());
    EXPECT_FALSE(openURL("https://example.com"));
    setURLOpenerForTesting("vmc-no-such-opener-in-path");
    EXPECT_FALSE(openURL("https://example.com"));
}

TEST(OpenURL, AnOpenerThatKeepsRunningCountsAsStartedAndLeavesNoZombie) {
    TemporaryFolder folder;
    OpenerGuard guard;
    // The opener runs until the test lets it go (or for two minutes), then marks its end.
    const std::string release = (folder / "release").string(), finished = (folder / "finished").string();
    setURLOpenerForTesting(writeOpener(folder, 0,
                                       ("exec >/dev/null 2>&1\nwaited=0\nwhile [ ! -e '" + release +
                                        "' ] && [ $waited -lt 1200 ]; do sleep 0.1; waited=$((waited + 1)); "
                                        "done\ntouch '" +
                                        finished + "'\n")
                                           .c_str())
                               .c_str());
    EXPECT_TRUE(openURL("https://example.com"));
    EXPECT_FALSE(std::filesystem::exists(finished)) << "openURL waited for the opener to end";
    // The script may finish only after openURL has returned. waitpid then reporting ECHILD shows
    // this process has no child left, running or finished.
    writeTextFile(release, "");
    // No child of this process is left to reap.
    int status = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(MillisecondClock, IsMonotonicAndReplaceableForTests) {
    uint32_t first = millisecondClock();
    uint32_t second = millisecondClock();
    // Unsigned subtraction keeps the difference right even if the counter wraps between the two
    // reads.
    EXPECT_LE(static_cast<uint32_t>(second - first), 1000u);
    setMillisecondClockForTesting(fixedClock);
    EXPECT_EQ(millisecondClock(), 0xFFFFFFF0u);
    setMillisecondClockForTesting(nullptr);
    EXPECT_NE(millisecondClock(), 0xFFFFFFF0u);
}
