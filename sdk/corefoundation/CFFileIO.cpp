/*
 * Provides POSIX file helpers: a whole-file read bounded by a byte limit that reports missing,
 * too-large or failed files, a write that atomically replaces a file through a uniquely named
 * temporary file in the same folder, and creation of a directory together with its parents. The
 * write goes through writeAll, which loops over short writes.
 */
#include "sdk/corefoundation/internal/CFFileIO.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CFReadResult cfReadFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes) {
    out.clear();
    // Non-blocking so that a FIFO in the file's place cannot hang the caller.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // ENOENT is reported apart from other errors, so callers can treat an absent file differently
    // from an unreadable one.
    if (fd < 0) return errno == ENOENT ? CFReadResult::Missing : CFReadResult::Failed;
    struct stat info {};
    // Directories, FIFOs and devices are refused; only regular files are read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return CFReadResult::Failed;
    }
    if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > maxBytes) {
        close(fd);
        return CFReadResult::TooLarge;
    }
    CFReadResult result = CFReadResult::Ok;
    try {
        out.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        // The file may change size meanwhile: read what is there, up to the limit.
        for (;;) {
            // When the buffer is full at the limit, a one-byte probe tells whether the file grew
            // past it; e.g. with maxBytes 10 and a file now 11 bytes long, the probe reads a byte
            // and gives TooLarge. Below the limit, the buffer grows by 4096 bytes, capped at
            // maxBytes.
            if (done == out.size()) {
                if (out.size() >= maxBytes) {
                    uint8_t probe;
                    ssize_t extra = read(fd, &probe, 1);
                    if (extra > 0) result = CFReadResult::TooLarge;
                    break;
                }
                out.resize(std::min(maxBytes, out.size() + 4096));
            }
            ssize_t got = read(fd, out.data() + done, out.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                result = CFReadResult::Failed;
                break;
            }
            // End of file; if the file shrank, the size is trimmed to the bytes actually read
            // below.
            if (got == 0) break;
            done += static_cast<size_t>(got);
        }
        out.resize(done);
    } catch (const std::exception&) {
        result = CFReadResult::Failed;
    }
    close(fd);
    // Callers never see partial contents after a non-Ok result.
    if (result != CFReadResult::Ok) out.clear();
    return result;
}

// write may accept fewer bytes than asked, so the loop continues from where it stopped; EINTR is
// retried, and a zero-byte write counts as failure so the loop cannot spin.
static bool writeAll(int fd, const void* bytes, size_t length) {
    const auto* p = static_cast<const char*>(bytes);
    while (length > 0) {
        ssize_t put = write(fd, p, length);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        length -= static_cast<size_t>(put);
    }
    return true;
}

bool cfWriteFileReplacing(const std::string& path, const void* bytes, size_t length, mode_t mode) {
    if (path.empty() || path.back() == '/') return false;
    size_t slash = path.rfind('/');
    // The folder keeps its trailing slash so the temporary name can be appended directly; a path
    // without a slash uses the current directory.
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int fd = -1;
    // E.g. "dir/a.plist" tries "dir/.a.plist.<pid>.<n>.tmp". O_EXCL makes a taken name fail with
    // EEXIST, which moves on to the next counter value, up to 100 tries; any other error gives up.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + "." + name + "." + std::to_string(getpid()) + "." +
                    std::to_string(counter.fetch_add(1)) + ".tmp";
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    // fsync puts the new bytes on disk before they replace the old file, and a failing close also
    // counts as failure.
    bool ok = writeAll(fd, bytes, length) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    // rename within one folder swaps in the new file atomically; on any failure the temporary file
    // is removed and the old file stays.
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

bool cfMakeDirectories(const std::string& path, mode_t mode) {
    if (path.empty()) return false;
    // Calls mkdir on each prefix that ends just before a '/', then on the full path; e.g. "/a/b"
    // makes "/a" then "/a/b". Starting at 1 skips the empty prefix before a leading '/'.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    struct stat info {};
    // EEXIST is also reported when a plain file has the name, so the result is confirmed to be a
    // directory.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
