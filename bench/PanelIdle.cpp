// The panel's cost without a window: how long the first frame takes, and per second of a running
// panel (50 refreshes) how many pixels are invalidated and how long drawing just those takes, with
// silence and with music-like meter movement, at 50 %, 100 % and 200 %. What a window would send to
// the X server is the invalidated area. Times are the process's processor time. Not part of CI: it
// measures, it asserts nothing.
//
//   build/bench/vmc_bench_panel_idle [seconds per case]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "editor/framework/TQEditorFrame.h"
#include "editor/framework/TQEditorRuntime.h"
#include "editor/framework/TQHeadlessDraw.h"
#include "framework/effect/TQDefaultHostInterface.h"
#include "product/editor/VelmoranMCEditor.h"
#include "product/effect/VelmoranMCImpl.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/coffscreencontext.h"

using namespace VSTGUI;

namespace {

constexpr int32_t kTicksPerSecond = 50; // the editor refreshes every 20 ms

double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The meters and lamps of a programme: silence holds everything at rest; music moves the VU
// needles with a VU's 300 ms ballistics over a fluctuating level, the eye with the gain reduction,
// and lights the lamps now and then.
class ProgrammeEffect : public VelmoranMCImpl {
public:
    bool music = false;
    void advance() {
        if (!music) return;
        const double target = 0.55 + 0.25 * std::sin(phase_) + 0.15 * noise_(random_);
        phase_ += 2.0 * M_PI * 0.02 * 3.7; // a phrase every few seconds
        const double follow = 1.0 - std::exp(-0.02 / 0.3);
        for (int i = 0; i < 2; ++i)
            level_[i] += (target * (i == 0 ? 1.0 : 0.93) - level_[i]) * follow;
        reduction_ += (std::max(0.0, level_[0] - 0.6) * 2.0 - reduction_) * follow;
        ++ticks_;
    }
    float getOutputValue(int32_t index) override {
        if (!music) return 0.0f;
        if (index == 0 || index == 1) return static_cast<float>(std::clamp(level_[index], 0.0, 1.0));
        if (index == 2) return static_cast<float>(std::clamp(reduction_, 0.0, 1.0));
        return 0.0f;
    }
    int32_t getLightState(int32_t index) override {
        if (!music) return 0;
        return (ticks_ / 37 + index) % 5 == 0 ? 2 : 0;
    }

private:
    std::mt19937 random_{7};
    std::normal_distribution<double> noise_{0.0, 1.0};
    double phase_ = 0, level_[2] = {0, 0}, reduction_ = 0;
    int64_t ticks_ = 0;
};

struct Figures {
    double firstFrameMs = 0;
    double pixelsPerSecond = 0;
    double invalidationsPerSecond = 0;
    double drawMsPerSecond = 0;
};

Figures run(bool music, float scale, int32_t seconds) {
    Figures figures;
    ProgrammeEffect effect;
    TQDefaultHostInterface host(&effect, nullptr);
    effect.music = music;
    const double openStart = processorSeconds();
    auto* editor = new VelmoranMCEditor(&effect);
    editor->setHost(&host);
    if (!editor->open(nullptr)) {
        std::fprintf(stderr, "the panel did not open (are the bundle's images built?)\n");
        std::exit(1);
    }
    editor->setUIScale(scale);
    auto* frame = dynamic_cast<TQEditorHelpers::TQEditorFrame*>(editor->getFrame());
    // The frame is zoomed already: one pixel per point of its own size.
    CBitmap* first = TQEditorHelpers::drawFrameToBitmap(frame, 1.0);
    figures.firstFrameMs = (processorSeconds() - openStart) * 1e3;
    if (first != nullptr) first->forget();

    const CRect size = frame->getViewSize(); // in pixels at the zoom
    auto context =
        COffscreenContext::create(CPoint(std::ceil(size.getWidth()), std::ceil(size.getHeight())), 1.0);
    editor->refreshControls();
    frame->invalid();
    TQEditorHelpers::drawInvalidated(frame, context);
    frame->resetInvalidationCount();
    double drawSeconds = 0;
    const int32_t ticks = seconds * kTicksPerSecond;
    for (int32_t i = 0; i < ticks; ++i) {
        effect.advance();
        editor->refreshControls();
        frame->idle();
        const double start = processorSeconds();
        TQEditorHelpers::drawInvalidated(frame, context);
        drawSeconds += processorSeconds() - start;
    }
    figures.pixelsPerSecond = frame->invalidatedArea() / seconds;
    figures.invalidationsPerSecond = static_cast<double>(frame->invalidations()) / seconds;
    figures.drawMsPerSecond = drawSeconds * 1e3 / seconds;
    editor->close();
    delete editor;
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    const int32_t seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // Preferences the panel writes stay out of the user's home.
    char home[] = "/tmp/vmc-bench-panel-XXXXXX";
    if (mkdtemp(home) != nullptr) setenv("HOME", home, 1);
    const double toolkitStart = processorSeconds();
    TQEditorHelpers::initEditorToolkit(VMC_BUNDLE_RESOURCES);
    std::printf("toolkit, fonts and image cache: %.1f ms processor time (once per process)\n",
                (processorSeconds() - toolkitStart) * 1e3);
    // The first panel of a process decodes the images: its first frame is the one a host sees on the
    // first open; the table's rows are later opens.
    std::printf("first panel of the process, first frame: %.1f ms processor time\n",
                run(false, 1.0f, 1).firstFrameMs);
    std::printf("%-8s %-6s %14s %16s %14s %16s\n", "input", "scale", "first frame ms", "pixels/s redrawn",
                "rects/s", "draw ms per s");
    for (const bool music : {false, true})
        for (const float scale : {0.5f, 1.0f, 2.0f}) {
            const Figures f = run(music, scale, seconds);
            std::printf("%-8s %5.0f%% %14.1f %16.0f %14.1f %16.2f\n", music ? "music" : "silence",
                        static_cast<double>(scale) * 100, f.firstFrameMs, f.pixelsPerSecond,
                        f.invalidationsPerSecond, f.drawMsPerSecond);
        }
    return 0;
}
