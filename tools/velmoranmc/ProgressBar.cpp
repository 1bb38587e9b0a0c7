/*
 * Draws one self-overwriting status line on standard error. Each redraw returns the cursor with
 * \r, writes the text and erases the rest of the line with \033[K. lastShown_ keeps the last
 * percent or 48000-frame step drawn, so calls that change neither write nothing. finish resets
 * lastShown_ to -1 after clearing, and the destructor calls finish, so the line is also cleared
 * when the bar goes out of scope.
 */
#include "tools/velmoranmc/ProgressBar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace velmoranmc {
namespace {

// Falls back to 80 columns when the size query fails or reports a width of 0.
int terminalColumns() {
    struct winsize size {};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

} // namespace

// The terminal test is made once, here: a bar built while standard error is redirected stays
// silent for its whole life.
ProgressBar::ProgressBar(const char* label, int64_t total, bool wanted)
    : label_(label), total_(total), enabled_(wanted && ::isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar() {
    finish();
}

// Worked example: label "rendering", 50 percent, 80 columns. room is 79, "rendering [" is 11
// characters and "50%" is 3, so width = min(40, 79-11-2-3) = 40 and filled = 20. Below a width of
// 5, only the figure is shown, or nothing if even that does not fit.
std::string ProgressBar::line(const char* label, int percent, int columns) {
    const std::string figure = std::to_string(percent) + "%";
    const int room = columns - 1; // the last column would wrap on some terminals
    std::string text = std::string(label) + " [";
    const int width =
        std::min(40, room - static_cast<int>(text.size()) - 2 - static_cast<int>(figure.size()));
    if (width < 5) return figure.size() <= static_cast<size_t>(std::max(room, 0)) ? figure : std::string();
    const int filled = percent * width / 100;
    text +=
        std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(width - filled), '.');
    return text + "] " + figure;
}

void ProgressBar::update(int64_t done) {
    if (!enabled_) return;
    if (total_ > 0) {
        // Counts at or past the total show 100, never more. The multiplication is done in int64_t.
        const int percent = static_cast<int>(done >= total_ ? 100 : done * 100 / total_);
        if (percent == lastShown_) return;
        lastShown_ = percent;
        std::fprintf(stderr, "\r%s\033[K", line(label_, percent, terminalColumns()).c_str());
    } else {
        // One refresh per second of audio at common rates is plenty.
        const int step = static_cast<int>(done / 48000);
        if (step == lastShown_) return;
        lastShown_ = step;
        const std::string text = std::string(label_) + " " + std::to_string(done) + " frames";
        const size_t room = static_cast<size_t>(std::max(terminalColumns() - 1, 0));
        std::fprintf(stderr, "\r%s\033[K", text.substr(0, room).c_str());
    }
    std::fflush(stderr);
}

void ProgressBar::finish() {
    // A bar that never drew anything writes nothing, and a second call finds lastShown_ already at
    // -1.
    if (!enabled_ || lastShown_ < 0) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    lastShown_ = -1;
}

} // namespace velmoranmc
