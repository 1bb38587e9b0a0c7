/*
 * Compares paths by what they lead to rather than how they are spelt: existing files by the device
 * and inode that stat reports, missing paths by their folder resolved with realpath plus the final
 * name. fileIdentity encodes the same rule as a string, prefixed "file" or "name" so an existing
 * file never shares a key with a missing path.
 */
#include "tools/velmoranmc/FileIdentity.h"

#include <sys/stat.h>

namespace velmoranmc {

bool isSameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool isExistingFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace velmoranmc

#include <climits>
#include <cstdlib>

namespace velmoranmc {
namespace {

std::string resolvedLocation(const std::string& path) {
    // Only the folder is resolved, since the name may not exist yet; when realpath fails the path
    // is returned as given.
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr) return path;
    return std::string(resolved) + "/" + name;
}

} // namespace

bool refersToSameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    const bool firstExists = ::stat(a.c_str(), &first) == 0;
    const bool secondExists = ::stat(b.c_str(), &second) == 0;
    if (firstExists && secondExists) return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    if (firstExists != secondExists) return false;
    return resolvedLocation(a) == resolvedLocation(b);
}

std::string fileIdentity(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        return "file " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    return "name " + resolvedLocation(path);
}

} // namespace velmoranmc
