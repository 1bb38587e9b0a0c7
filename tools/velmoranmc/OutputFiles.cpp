/*
 * Writes each output into a hidden temporary file beside its target and renames it into place, and
 * removes leftovers when a signal arrives. resolveOutputTarget follows links and checks any
 * existing file. createTemporaryBeside makes and registers the temporary. moveIntoPlace sets its
 * mode and renames it, or discardTemporary removes it. Registered temporaries and child process
 * IDs live in fixed global slots; the handler set by installCleanupOnSignals reads them to unlink
 * files and forward the signal. occupyClosedStandardStreams needs to run before any file is
 * opened.
 */
#include "tools/velmoranmc/OutputFiles.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace velmoranmc {
namespace {

// Fixed slots, so that a signal handler reads them without locks or allocation.
constexpr int kTemporarySlots = 16;
constexpr int kChildSlots = 256;
char gTemporaryPaths[kTemporarySlots][PATH_MAX];
std::atomic<bool> gTemporaryUsed[kTemporarySlots];
std::atomic<pid_t> gChildren[kChildSlots];
bool gStreamClosed[3] = {};
// Descriptor that reportTemporary writes to; -1 means no reporting.
int gTemporaryReport = -1;

void reportTemporary(const char* path) {
    if (gTemporaryReport < 0) return;
    // The trailing zero byte ends each record, so the reader can split records even when a path
    // holds spaces or line breaks.
    const std::string record = std::string("temporary ") + path + '\0';
    size_t done = 0;
    while (done < record.size()) {
        const ssize_t wrote = ::write(gTemporaryReport, record.data() + done, record.size() - done);
        // Interrupted writes are retried; any other failure, or a write of zero bytes, abandons
        // the record.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        done += static_cast<size_t>(wrote);
    }
}

void registerTemporary(const std::string& path) {
    // A path too long for a slot, or a temporary made while all 16 slots are in use, is not
    // registered, so the signal handler will not remove it.
    if (path.size() >= PATH_MAX) return;
    for (int i = 0; i < kTemporarySlots; ++i) {
        if (gTemporaryUsed[i].load()) continue;
        std::memcpy(gTemporaryPaths[i], path.c_str(), path.size() + 1);
        // The flag is set only after the path is copied, so the handler never reads a half-written
        // path.
        gTemporaryUsed[i].store(true);
        return;
    }
}

void forgetTemporary(const std::string& path) {
    // Every slot holding the path is released, including duplicates.
    for (int i = 0; i < kTemporarySlots; ++i)
        if (gTemporaryUsed[i].load() && path == gTemporaryPaths[i]) gTemporaryUsed[i].store(false);
}

// Runs as the signal handler. It removes the registered temporaries, sends the same signal to the
// registered children, then restores the default action and raises the signal again, so the tool
// ends with that signal's status.
extern "C" void cleanUpAndEnd(int signalNumber) {
    for (int i = 0; i < kTemporarySlots; ++i)
        if (gTemporaryUsed[i].load()) ::unlink(gTemporaryPaths[i]);
    for (int i = 0; i < kChildSlots; ++i) {
        const pid_t child = gChildren[i].load();
        if (child > 0) ::kill(child, signalNumber);
    }
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // Keeps the trailing slash: "out/mix.wav" gives "out/", and a bare name gives an empty folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string failure(const char* role, const std::string& path, const std::string& reason) {
    return std::string("cannot write ") + role + " '" + path + "': " + reason;
}

} // namespace

bool resolveOutputTarget(const std::string& path, const char* role, OutputTarget& out, ToolError& error) {
    std::string target = path;
    // A link is written through, as other tools do; a loop of links gives up.
    for (int hops = 0;; ++hops) {
        struct stat link {};
        if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
        if (hops >= 32) return error.set(kExitOutput, failure(role, path, "too many symbolic links"));
        std::vector<char> buffer(PATH_MAX);
        const ssize_t length = ::readlink(target.c_str(), buffer.data(), buffer.size() - 1);
        if (length <= 0) return error.set(kExitOutput, failure(role, path, std::strerror(errno)));
        const std::string named(buffer.data(), static_cast<size_t>(length));
        // A relative link target is resolved from the link's own folder: a link out/mix.wav naming
        // ../final.wav becomes out/../final.wav.
        target = named[0] == '/' ? named : folderOf(target) + named;
    }
    out = OutputTarget{target, std::nullopt};
    struct stat existing {};
    if (::stat(target.c_str(), &existing) != 0) {
        // A missing target is accepted, since it will be created; existingMode stays empty.
        if (errno == ENOENT) return true;
        return error.set(kExitOutput, failure(role, path, std::strerror(errno)));
    }
    if (S_ISDIR(existing.st_mode)) return error.set(kExitOutput, failure(role, path, "it is a folder"));
    if (!S_ISREG(existing.st_mode))
        return error.set(kExitOutput,
                         failure(role, path, "it is not a regular file (use '-' for standard output)"));
    // No write permission for anyone is a deliberate protection, even for the superuser.
    if ((existing.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
        return error.set(kExitOutput,
                         failure(role, path, "it is read-only; make it writable or name another file"));
    // The permission, set-ID and sticky bits are all kept for the replacement.
    out.existingMode = existing.st_mode & 07777;
    return true;
}

int createTemporaryBeside(const OutputTarget& target, const char* role, std::string& temporaryPath,
                          ToolError& error) {
    const size_t slash = target.path.find_last_of('/');
    const std::string name = slash == std::string::npos ? target.path : target.path.substr(slash + 1);
    // For the target out/mix.wav the pattern is out/.mix.wav.velmoranmc-XXXXXX. It sits in the
    // same folder so the later rename stays on one file system.
    const std::string pattern = folderOf(target.path) + "." + name + ".velmoranmc-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    // Blocked while the name is made and registered, so that no signal leaves it behind.
    sigset_t all, previous;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &previous);
    const int fd = ::mkstemp(buffer.data());
    // errno is saved before sigprocmask can change it.
    const int code = errno;
    if (fd >= 0) {
        registerTemporary(buffer.data());
        reportTemporary(buffer.data());
    }
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (fd < 0) {
        // Nothing was done to the file itself: it is its folder that takes no new file.
        std::string folder = folderOf(target.path);
        // The trailing slash is dropped for the message, except for the root "/"; an empty folder
        // means the current one.
        if (folder.size() > 1) folder.pop_back();
        if (folder.empty()) folder = ".";
        struct stat info {};
        // Reported as missing only when the folder itself cannot be found.
        const bool missing = code == ENOENT && ::stat(folder.c_str(), &info) != 0;
        error.set(kExitOutput, failure(role, target.path,
                                       missing ? "the folder '" + folder + "' does not exist"
                                               : "cannot make a file in the folder '" + folder +
                                                     "': " + std::strerror(code)));
        return -1;
    }
    temporaryPath = buffer.data();
    return fd;
}

bool moveIntoPlace(int fd, const std::string& temporaryPath, const OutputTarget& target, const char* role,
                   ToolError& error) {
    mode_t mode = 0;
    if (target.existingMode) {
        mode = *target.existingMode;
    } else {
        // mkstemp makes the file private; give it the permissions a newly created file gets.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // umask can only be read by setting it, so it is set and restored at once; with mask 022
        // the file gets 0644.
        mode = 0666 & ~mask;
    }
    // Without a descriptor the mode is set by path.
    if (fd >= 0)
        ::fchmod(fd, mode);
    else
        ::chmod(temporaryPath.c_str(), mode);
    if (::rename(temporaryPath.c_str(), target.path.c_str()) != 0) {
        const int code = errno;
        // After a failed rename the temporary is removed, so nothing is left beside the target.
        discardTemporary(temporaryPath);
        return error.set(kExitOutput, failure(role, target.path, std::strerror(code)));
    }
    // After the rename the path no longer names a temporary, so it leaves the slots and the
    // handler will not unlink it.
    forgetTemporary(temporaryPath);
    return true;
}

void discardTemporary(const std::string& temporaryPath) {
    if (temporaryPath.empty()) return;
    ::unlink(temporaryPath.c_str());
    forgetTemporary(temporaryPath);
}

void reportTemporariesTo(int fd) {
    gTemporaryReport = fd;
}

bool checkOutputWritable(const std::string& path, const char* role, ToolError& error) {
    OutputTarget target;
    if (!resolveOutputTarget(path, role, target, error)) return false;
    std::string probe;
    // A real temporary is made and removed at once, showing that the folder accepts new files
    // before the long work starts.
    const int fd = createTemporaryBeside(target, role, probe, error);
    if (fd < 0) return false;
    ::close(fd);
    discardTemporary(probe);
    return true;
}

void installCleanupOnSignals() {
    struct sigaction action {};
    action.sa_handler = cleanUpAndEnd;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        ::sigaction(signalNumber, &action, nullptr);
}

void registerChildProcess(pid_t pid) {
    for (int i = 0; i < kChildSlots; ++i) {
        pid_t empty = 0;
        // Exchanging from 0 claims a free slot atomically; when all 256 slots are taken, the child
        // is not recorded.
        if (gChildren[i].compare_exchange_strong(empty, pid)) return;
    }
}

void forgetChildProcess(pid_t pid) {
    for (int i = 0; i < kChildSlots; ++i) {
        pid_t mine = pid;
        // Only the first slot holding pid is cleared.
        if (gChildren[i].compare_exchange_strong(mine, 0)) return;
    }
}

void occupyClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        // Only a descriptor whose query fails with EBADF, meaning it is closed, gets filled.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Opened the wrong way round (standard input for writing, the others for reading): any
        // use of the stream then fails instead of seeming to work.
        const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (opened < 0) continue;
        // open returns the lowest free number, normally fd itself; otherwise the descriptor is
        // moved there with dup2.
        if (opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
        gStreamClosed[fd] = true;
    }
}

bool standardStreamWasClosed(int fd) {
    return fd >= 0 && fd <= 2 && gStreamClosed[fd];
}

} // namespace velmoranmc
