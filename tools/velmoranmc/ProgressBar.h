#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace velmoranmc {

// A one-line bar on standard error, drawn only when standard error is a terminal, so that
// logs and pipes stay clean. It fits the terminal's width, so that it never wraps. total < 0:
// the length is unknown and only frames are counted.
class ProgressBar {
public:
    ProgressBar(const char* label, int64_t total, bool wanted = true);
    ~ProgressBar();

    void update(int64_t done);
    // Clears the line.
    void finish();

    // The line for a terminal `columns` wide (at most columns - 1 characters).
    static std::string line(const char* label, int percent, int columns);

private:
    const char* label_;
    int64_t total_;
    bool enabled_;
    int lastShown_ = -1;
};

} // namespace velmoranmc
