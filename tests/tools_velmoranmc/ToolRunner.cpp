/*
 * Starts the built tool as child processes with fork and execve, in an environment whose HOME and
 * XDG folders lie below the given folder, and collects what they did. prepare builds the argument
 * and environment strings and the null-terminated pointer arrays into them before forking, so each
 * child only redirects streams and calls execve. runTool sends standard output and error to hidden
 * files in the folder and reads, then removes, them after waiting. runPipeline joins two launches
 * with a pipe; startTool returns the child at once. A child killed by a signal reports 128 plus
 * the signal number.
 */
#include "ToolRunner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

// The test process's own environment, copied by prepare apart from the entries it replaces.
extern char** environ;

namespace {

// Returns an empty string when the file cannot be opened.
std::string readAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

namespace {

// The pointer vectors point into the strings of argv and environment, so those strings must stay
// unchanged and the Launch alive until execve.
struct Launch {
    std::vector<std::string> argv, environment;
    std::vector<char*> argvPointers, envPointers;
};

void prepare(Launch& launch, const std::string& home, const std::vector<std::string>& arguments) {
    std::vector<std::string>& environment = launch.environment;
    // The inherited HOME and every XDG_ entry are dropped, so the tool sees only the folders set
    // below.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string item = *entry;
        if (item.rfind("HOME=", 0) == 0 || item.rfind("XDG_", 0) == 0) continue;
        environment.push_back(item);
    }
    environment.push_back("HOME=" + home);
    environment.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    environment.push_back("XDG_DATA_HOME=" + home + "/.local/share");
    environment.push_back("XDG_CACHE_HOME=" + home + "/.cache");
    environment.push_back("XDG_STATE_HOME=" + home + "/.local/state");

    // The tool's path is both argv[0] and the file execve runs.
    launch.argv = {VMC_VELMORANMC_PATH};
    launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
    for (std::string& item : launch.argv)
        launch.argvPointers.push_back(item.data());
    launch.argvPointers.push_back(nullptr);
    for (std::string& item : environment)
        launch.envPointers.push_back(item.data());
    launch.envPointers.push_back(nullptr);
}

} // namespace

ToolResult runTool(const std::string& home, const std::vector<std::string>& arguments,
                   const std::string& input, unsigned limitSeconds, int closedStream) {
    Launch launch;
    prepare(launch, home, arguments);
    const std::string outPath = home + "/.tool-stdout", errPath = home + "/.tool-stderr";
    ToolResult result;
    const pid_t child = ::fork();
    if (child == 0) {
        // In the child after fork: a failure here ends the child with _exit, which skips the
        // parent's exit handlers and buffered output.
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // 126 for failed setup and 127 for a failed execve.
        if (out < 0 || err < 0 || ::chdir(home.c_str()) != 0) ::_exit(126);
        // An empty input leaves standard input as the test process's own.
        if (!input.empty()) {
            const int in = ::open(input.c_str(), O_RDONLY);
            if (in < 0) ::_exit(126);
            ::dup2(in, STDIN_FILENO);
            ::close(in);
        }
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::close(out);
        ::close(err);
        // Closed after the redirections, so 1 or 2 closes the freshly redirected stream rather
        // than the file opened for it.
        if (closedStream >= 0) ::close(closedStream);
        // A pending alarm survives execve.
        if (limitSeconds > 0) ::alarm(limitSeconds);
        ::execve(launch.argvPointers[0], launch.argvPointers.data(), launch.envPointers.data());
        ::_exit(127);
    }
    int status = 0;
    // On a failed fork or wait, the result stays at exit code -1 with empty output and the files
    // are left in place.
    if (child < 0 || ::waitpid(child, &status, 0) != child) return result;
    // A tool ended by the alarm of limitSeconds, SIGALRM (14), reports 142.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readAll(outPath);
    result.err = readAll(errPath);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return result;
}

ToolResult runPipeline(const std::string& home, const std::vector<std::string>& first,
                       const std::vector<std::string>& second) {
    Launch launches[2];
    prepare(launches[0], home, first);
    prepare(launches[1], home, second);
    const std::string outPath = home + "/.tool-stdout";
    // A separate error file per child keeps their messages from interleaving; they are joined,
    // first before second.
    const std::string errPaths[2] = {home + "/.tool-stderr-1", home + "/.tool-stderr-2"};
    int ends[2];
    ToolResult result;
    if (::pipe(ends) != 0) return result;
    pid_t children[2] = {-1, -1};
    // The parent, and a failed fork (-1), go on to the next child; only the child itself runs the
    // body.
    for (int i = 0; i < 2; ++i) {
        children[i] = ::fork();
        if (children[i] != 0) continue;
        const int err = ::open(errPaths[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The first child writes into the pipe; the second writes to the output file.
        const int out = i == 0 ? ends[1] : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::chdir(home.c_str()) != 0) ::_exit(126);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        // Every copy of both pipe ends, in both children and then the parent, is closed after the
        // dup2 so that the second child sees end of input once the first exits; a stray write end
        // would keep it reading forever.
        if (i == 1) ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);
        ::close(ends[1]);
        Launch& launch = launches[i];
        ::execve(launch.argvPointers[0], launch.argvPointers.data(), launch.envPointers.data());
        ::_exit(127);
    }
    ::close(ends[0]);
    ::close(ends[1]);
    // A child that was not started or not waited for keeps -1.
    int codes[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        int status = 0;
        if (children[i] > 0 && ::waitpid(children[i], &status, 0) == children[i])
            codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // The first child's code wins when non-zero, so a failing producer is reported even if the
    // consumer succeeded.
    result.exitCode = codes[0] != 0 ? codes[0] : codes[1];
    result.out = readAll(outPath);
    result.err = readAll(errPaths[0]) + readAll(errPaths[1]);
    ::unlink(outPath.c_str());
    for (const std::string& path : errPaths)
        ::unlink(path.c_str());
    return result;
}

// Standard output and error go to /dev/null; standard input is inherited. The caller must waitpid
// the child, and gets -1 if the fork failed.
pid_t startTool(const std::string& home, const std::vector<std::string>& arguments) {
    Launch launch;
    prepare(launch, home, arguments);
    const pid_t child = ::fork();
    if (child == 0) {
        const int nothing = ::open("/dev/null", O_RDWR);
        if (nothing < 0 || ::chdir(home.c_str()) != 0) ::_exit(126);
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(nothing, STDERR_FILENO);
        ::execve(launch.argvPointers[0], launch.argvPointers.data(), launch.envPointers.data());
        ::_exit(127);
    }
    return child;
}

// getline splits at each line feed: a last line without one is still kept, a final line feed adds
// no empty line, and a carriage return stays in its line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}
