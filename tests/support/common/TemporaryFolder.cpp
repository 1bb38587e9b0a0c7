/*
 * Creates a uniquely named folder with mkdtemp below the system temporary folder and removes it
 * with all its contents when destroyed; free helpers write and read whole files. Errors while
 * removing, listing, reading and writing are swallowed, but a folder that cannot be created aborts
 * the process.
 */
#include "common/TemporaryFolder.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    // When no temporary folder can be found, /tmp is used; mkdtemp replaces the six X's of a name
    // such as vmc-test-XXXXXX in place.
    std::string pattern = ((error ? std::filesystem::path("/tmp") : base) / (prefix + "-XXXXXX")).string();
    // Without its folder no test of the process can keep the user's files out of reach.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror(("TemporaryFolder: " + pattern).c_str());
        std::abort();
    }
    // path_ is set only after creation has succeeded.
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TemporaryFolder::entries(const std::string& below) const {
    std::vector<std::string> names;
    std::error_code error;
    // A missing folder gives an empty list, because the error-code overload leaves the iterator at
    // its end.
    for (const auto& entry :
         std::filesystem::directory_iterator(below.empty() ? path_ : path_ + "/" + below, error))
        names.push_back(entry.path().filename().string());
    // Sorted because directory order is unspecified.
    std::sort(names.begin(), names.end());
    return names;
}

void writeTextFile(const std::filesystem::path& path, const std::string& text) {
    std::error_code ignored;
    // A failure to create the parents is ignored; it only shows as a file that was not written.
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream(path, std::ios::binary) << text;
}

std::string readTextFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that fails to open yields an empty string, because the iterator on a failed stream
    // equals the end iterator.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> readFileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
