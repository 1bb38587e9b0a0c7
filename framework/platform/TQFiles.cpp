#include "framework/platform/TQPlatform.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FILE* openFile(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    return std::fopen(path, mode);
}

bool makeDirectory(const char* path, uint32_t mode) {
    if (path == nullptr || path[0] == '\0') return false;
    const mode_t permissions = static_cast<mode_t>(mode) & 07777;
    if (mkdir(path, permissions) != 0) return false;
    // The umask is process-wide and other threads create files meanwhile, so it stays as it
    // is; the mode is set on the new directory instead (through a descriptor, so that a
    // directory swapped for a link in between is not followed).
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fchmod(fd, permissions) == 0;
    close(fd);
    return ok;
}

int64_t fileSize(const char* path) {
    if (path == nullptr) return -1;
    // Non-blocking, so that a FIFO cannot hang the caller.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info {};
    int64_t size = -1;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) size = static_cast<int64_t>(info.st_size);
    close(fd);
    return size;
}
