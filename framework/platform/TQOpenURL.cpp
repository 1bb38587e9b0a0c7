#include "framework/platform/TQPlatform.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* const kSystemOpener = "xdg-open";
// How long to wait for the opener's verdict. An opener still running after that (one that
// keeps a browser in the foreground) counts as started.
constexpr int kPolls = 100;
constexpr long kPollNanoseconds = 20 * 1000 * 1000;

std::mutex& openerMutex() {
    static std::mutex& mutex = *new std::mutex;
    return mutex;
}
std::string& openerProgram() {
    static std::string& program = *new std::string(kSystemOpener);
    return program;
}

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program's path, looked up in PATH as the shell would; "" when not found.
std::string resolveProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) return isExecutableFile(program) ? program : std::string();
    const char* path = std::getenv("PATH");
    std::string folders = path && path[0] ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = end > start ? folders.substr(start, end - start) : std::string(".");
        std::string candidate = folder + "/" + program;
        if (isExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

// Runs in the forked child, so only async-signal-safe calls: starts the opener as a
// grandchild and ends with its exit status, or with 0 when it is still running by the end
// of the grace period (it then belongs to init, and no zombie is left behind here).
[[noreturn]] void runOpener(const char* program, char* const argv[]) {
    pid_t opener = fork();
    if (opener < 0) _exit(126);
    if (opener == 0) {
        execve(program, argv, environ);
        _exit(127);
    }
    for (int poll = 0; poll < kPolls; ++poll) {
        int status = 0;
        pid_t done = waitpid(opener, &status, WNOHANG);
        if (done == opener) _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
        if (done < 0 && errno != EINTR) _exit(126);
        timespec pause{0, kPollNanoseconds};
        nanosleep(&pause, nullptr);
    }
    _exit(0);
}

} // namespace

void setURLOpenerForTesting(const char* program) {
    std::lock_guard<std::mutex> lock(openerMutex());
    openerProgram() = program && program[0] ? program : kSystemOpener;
}

bool openURL(const char* address) {
    // An address starting with "-" would be taken for an option of the opener.
    if (address == nullptr || address[0] == '\0' || address[0] == '-') return false;
    std::string program;
    {
        std::lock_guard<std::mutex> lock(openerMutex());
        program = openerProgram();
    }
    // Everything the child needs is prepared before forking. The address is one argument
    // of its own and never passes through a shell.
    std::string resolved = resolveProgram(program);
    if (resolved.empty()) return false;
    std::string address0 = address;
    char* argv[] = {program.data(), address0.data(), nullptr};
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) runOpener(resolved.c_str(), argv);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        // A host that ignores SIGCHLD has its children reaped for it: the opener was started.
        if (errno != EINTR) return errno == ECHILD;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
