#pragma once

#include <cstdint>
#include <cstdio>

namespace velmoranmc {

// A one-line bar on standard error, drawn only when standard error is a terminal, so that
// logs and pipes stay clean. total < 0: the length is unknown and only frames are counted.
class ProgressBar {
public:
    ProgressBar(const char* label, int64_t total);
    ~ProgressBar();

    void update(int64_t done);
    // Clears the line.
    void finish();

private:
    const char* label_;
    int64_t total_;
    bool enabled_;
    int lastShown_ = -1;
};

} // namespace velmoranmc
