#include "tools/velmoranmc/ProgressBar.h"

#include <unistd.h>

namespace velmoranmc {

ProgressBar::ProgressBar(const char* label, int64_t total)
    : label_(label), total_(total), enabled_(::isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar() {
    finish();
}

void ProgressBar::update(int64_t done) {
    if (!enabled_) return;
    constexpr int kWidth = 40;
    if (total_ > 0) {
        const int percent = static_cast<int>(done >= total_ ? 100 : done * 100 / total_);
        if (percent == lastShown_) return;
        lastShown_ = percent;
        const int filled = percent * kWidth / 100;
        char bar[kWidth + 1];
        for (int i = 0; i < kWidth; ++i)
            bar[i] = i < filled ? '#' : '.';
        bar[kWidth] = 0;
        std::fprintf(stderr, "\r%s [%s] %3d%%", label_, bar, percent);
    } else {
        // One refresh per second of audio at common rates is plenty.
        const int step = static_cast<int>(done / 48000);
        if (step == lastShown_) return;
        lastShown_ = step;
        std::fprintf(stderr, "\r%s %lld frames", label_, static_cast<long long>(done));
    }
    std::fflush(stderr);
}

void ProgressBar::finish() {
    if (!enabled_ || lastShown_ < 0) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    lastShown_ = -1;
}

} // namespace velmoranmc
