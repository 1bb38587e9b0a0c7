/*
 * Gives each test its own folder, made with mkdtemp under TMPDIR when that is an absolute path and
 * under /tmp otherwise, and removes the whole tree when the object goes away; entries() lists what
 * a test left in it.
 */
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// A fresh folder for one test, removed with everything in it afterwards.
class TemporaryFolder {
public:
    TemporaryFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/velmoranmc-test-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        // mkdtemp fills in the XXXXXX in place, so it needs this writable, nul-terminated copy; on
        // failure path_ stays empty and the destructor removes nothing.
        if (::mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }

    // Names in the folder (not recursive), sorted.
    std::vector<std::string> entries(const std::string& below = {}) const {
        std::vector<std::string> names;
        if (DIR* directory = ::opendir((path_ + (below.empty() ? "" : "/" + below)).c_str())) {
            while (const dirent* item = ::readdir(directory)) {
                const std::string name = item->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            ::closedir(directory);
        }
        // readdir gives names in no fixed order; sorting lets tests compare lists directly.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};
