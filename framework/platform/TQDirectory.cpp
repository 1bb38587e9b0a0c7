/*
 * Wraps POSIX directory listing behind an opaque handle: openDirectory opens the DIR and answers
 * the first entry, nextDirectoryEntry copies each following readdir result into one file-scope
 * entry, and closeDirectory releases the handle. Every call rewrites that same storage, so callers
 * copy a name before asking for the next one.
 */
#include "framework/platform/TQPlatform.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

TQDirectoryEntry entry;

// Classifies without following links, so a symbolic link to a directory counts as a link, and an
// entry whose fstatat fails counts as other.
int32_t kindOf(DIR* dir, const dirent* item) {
    unsigned char type = item->d_type;
    if (type == DT_UNKNOWN) {
        // Some file systems do not report the kind in the listing.
        struct stat info {};
        if (fstatat(dirfd(dir), item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return kTQDirectoryEntryOther;
        if (S_ISDIR(info.st_mode)) return kTQDirectoryEntryDirectory;
        if (S_ISLNK(info.st_mode)) return kTQDirectoryEntrySymbolicLink;
        return kTQDirectoryEntryOther;
    }
    if (type == DT_DIR) return kTQDirectoryEntryDirectory;
    if (type == DT_LNK) return kTQDirectoryEntrySymbolicLink;
    return kTQDirectoryEntryOther;
}

} // namespace

const TQDirectoryEntry* openDirectory(const char* path, void** handle) {
    if (handle == nullptr) return nullptr;
    *handle = nullptr;
    if (path == nullptr) return nullptr;
    DIR* dir = opendir(path);
    if (dir == nullptr) return nullptr;
    *handle = dir;
    const TQDirectoryEntry* first = nextDirectoryEntry(dir);
    if (first == nullptr) {
        // Nothing to hand out: close now, so that a caller that stops here leaks nothing.
        closedir(dir);
        *handle = nullptr;
    }
    return first;
}

const TQDirectoryEntry* nextDirectoryEntry(void* handle) {
    if (handle == nullptr) return nullptr;
    auto* dir = static_cast<DIR*>(handle);
    const dirent* item = readdir(dir);
    if (item == nullptr) return nullptr;
    // Names longer than 2047 bytes are cut, so the terminator always fits the 2048-byte name.
    size_t length = strnlen(item->d_name, sizeof entry.name - 1);
    std::memcpy(entry.name, item->d_name, length);
    entry.name[length] = '\0';
    entry.kind = kindOf(dir, item);
    return &entry;
}

void closeDirectory(void* handle) {
    if (handle != nullptr) closedir(static_cast<DIR*>(handle));
}
