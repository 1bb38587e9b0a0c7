/*
 * Names the cache file inside a bundle and serves page-table text through it. An existing file is
 * read back, and otherwise generated text is written atomically and then copied out. The file
 * holds the text with its null terminator, so a later read returns the same byte count the
 * generating call did.
 */
#include "framework/xml/TQPageTableFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int32_t readCache(const std::string& path, const struct stat& info, char* buffer, int32_t size) {
    // Directories, empty files and files over INT32_MAX bytes answer 0.
    if (!S_ISREG(info.st_mode) || info.st_size <= 0 || info.st_size > INT32_MAX) return 0;
    const int32_t fileSize = static_cast<int32_t>(info.st_size);
    if (buffer == nullptr) return fileSize;
    if (size < fileSize) return 0;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return 0;
    const size_t read = std::fread(buffer, 1, static_cast<size_t>(fileSize), file);
    std::fclose(file);
    if (read != static_cast<size_t>(fileSize)) {
        buffer[0] = 0;
        return 0;
    }
    // The stored file ends in its terminator, so this normally rewrites a null.
    buffer[fileSize - 1] = 0;
    return fileSize;
}

bool writeAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR) continue;
        // A zero-byte write counts as failure too, so the loop cannot spin forever.
        if (written <= 0) return false;
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// Written beside the cache and renamed over it, so no reader ever sees half a file and a failed write
// leaves nothing behind.
bool writeCache(const std::string& path, const std::string& text) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    // The length includes the terminator; fchmod widens mkstemp's owner-only mode so others can
    // read the cache.
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, text.c_str(), text.size() + 1);
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

} // namespace

std::string TQPageTableCachePath(const std::string& bundlePath, const std::string& bundleName) {
    if (bundlePath.empty() || bundleName.empty() || bundleName.find('/') != std::string::npos ||
        bundleName == "." || bundleName == "..")
        return "";
    return bundlePath + "/" + "Contents" + "/" + "Resources" + "/" + bundleName + ".xml";
}

int32_t TQPageTableFromCache(const std::string& cachePath, const std::function<bool(std::string&)>& generate,
                             char* buffer, int32_t size) {
    if (!cachePath.empty()) {
        struct stat info {};
        // Once the file exists it alone answers; generate is not called even if reading fails.
        if (::stat(cachePath.c_str(), &info) == 0) return readCache(cachePath, info, buffer, size);
    }
    std::string text;
    if (!generate || !generate(text)) return 0;
    if (text.size() >= static_cast<size_t>(INT32_MAX)) return 0;
    const int32_t bytes = static_cast<int32_t>(text.size() + 1);
    // The file is written before the buffer check, so a size query with a null buffer already
    // creates the file and the following call reads it back.
    if (!cachePath.empty() && !writeCache(cachePath, text)) return 0;
    if (buffer == nullptr) return bytes;
    if (size < bytes) return 0;
    std::memcpy(buffer, text.c_str(), static_cast<size_t>(bytes));
    return bytes;
}
