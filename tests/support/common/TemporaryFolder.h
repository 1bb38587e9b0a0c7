#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A fresh folder below the system's temporary folder (TMPDIR when set), removed with everything in
// it at the end of the scope. The prefix names the folder, so that a leftover says whose it is.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix = "vmc-test");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    // A path inside the folder.
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
    // Names in the folder, or in `below` inside it (not recursive), sorted.
    std::vector<std::string> entries(const std::string& below = {}) const;

private:
    std::string path_;
};

// Writes the text, creating the parent folders first.
void writeTextFile(const std::filesystem::path& path, const std::string& text);
// The whole file; empty when it cannot be read.
std::string readTextFile(const std::filesystem::path& path);
std::vector<uint8_t> readFileBytes(const std::filesystem::path& path);
