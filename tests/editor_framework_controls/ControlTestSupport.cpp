/*
 * Implements the shared control-test support: filmstrip bitmaps painted pixel by pixel through the
 * direct pixel access, so they are identical on every machine, and the ControlTest fixture that
 * opens a 240×160 headless editor, finishes it and closes it after each test. Every painter works
 * in device pixels at scale 2, so a side of N points has 2N pixels, and it writes premultiplied
 * colours. The fixture's helpers read the recording host's calls and turn the editor's modifier
 * masks into event modifiers.
 */
#include "ControlTestSupport.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/framework/TQBitmapTransforms.h"
#include "editor/framework/TQModifierKeys.h"
#include "editor/framework/TQUIScale.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;

namespace {

// Straight, non-premultiplied colour as returned by the painters.
struct Rgba {
    uint8_t red, green, blue, alpha;
};

// The bitmap is sized in points at scale 2.0, and the painter is called with pixel coordinates; if
// the lock fails, the bitmap is returned unpainted.
template <typename Painter> CBitmap* paintBitmap(double width, double height, Painter paint) {
    auto* bitmap = new CBitmap(CPoint(width, height), 2.0);
    bitmap->remember(); // the access object below takes one reference
    CTQDirectPixelAccess access(bitmap);
    TQPixelRecord record;
    if (access.lock(record)) {
        for (int32_t y = 0; y < record.height; ++y)
            for (int32_t x = 0; x < record.width; ++x) {
                const Rgba c = paint(x, y);
                // Example: red 200 at alpha 128 stores 200 × 128 / 255 = 100 after integer
                // division; alpha itself is stored unscaled.
                auto premultiplied = [&](uint8_t channel) {
                    return static_cast<uint32_t>(channel * c.alpha / 255);
                };
                record.pixels[y * record.stride + x] = (premultiplied(c.red) << record.redShift) |
                                                       (premultiplied(c.green) << record.greenShift) |
                                                       (premultiplied(c.blue) << record.blueShift) |
                                                       (static_cast<uint32_t>(c.alpha) << record.alphaShift);
            }
        access.unlock(record);
    }
    return bitmap;
}

} // namespace

CBitmap* makeKnobStrip(int32_t frames, double size) {
    // Pixels per side of one square frame, for example 80 for a size of 40.
    const int32_t pixels = static_cast<int32_t>(size * 2);
    return paintBitmap(size, size * frames, [=](int32_t x, int32_t y) {
        // The row picks the frame; cx and cy are measured from the frame's centre pixel, with y
        // pointing up.
        const int32_t frame = y / pixels;
        const double cx = x + 0.5 - pixels / 2.0, cy = pixels / 2.0 - (y % pixels + 0.5);
        // Pixels outside 0.45 of the frame's width (36 of 80) are left transparent.
        const double radius = std::hypot(cx, cy), outer = pixels * 0.45;
        if (radius > outer) return Rgba{0, 0, 0, 0};
        const double pi = std::numbers::pi;
        // share runs from 0 to 1 across the frames; a single frame stays at 0, which also avoids
        // dividing by zero.
        const double share = frames > 1 ? static_cast<double>(frame) / (frames - 1) : 0.0;
        // The pointer turns from 240° on the first frame to 240 − 300 = −60° on the last, a
        // clockwise sweep of 300°.
        const double pointer = (240.0 - 300.0 * share) * pi / 180.0;
        // Rotates the pixel into the pointer's axes; the pointer starts 0.2 of the radius out from
        // the centre and reaches 0.05 of the frame width (4 of 80 pixels) to either side.
        const double along = cx * std::cos(pointer) + cy * std::sin(pointer);
        const double across = -cx * std::sin(pointer) + cy * std::cos(pointer);
        if (along > outer * 0.2 && std::fabs(across) < pixels * 0.05) return Rgba{240, 240, 230, 255};
        return Rgba{70, 80, 95, 255};
    });
}

CBitmap* makeSwitchStrip(int32_t frames, double width, double frameHeight) {
    // Height of one frame in pixels.
    const int32_t framePixels = static_cast<int32_t>(frameHeight * 2);
    return paintBitmap(width, frameHeight * frames, [=](int32_t, int32_t y) {
        const int32_t frame = y / framePixels, row = y % framePixels;
        // Each bar is framePixels / frames rows high: with 3 frames of 40 points that is 80 pixels
        // and 26 rows, frame 0 lit from row 53 and frame 2 from row 0, so the bar climbs as the
        // frame rises. max(frames, 1) keeps a zero count from dividing by zero.
        const int32_t barTop = (frames - 1 - frame) * framePixels / std::max(frames, 1);
        if (row >= barTop && row < barTop + framePixels / std::max(frames, 1)) return Rgba{250, 200, 40, 255};
        return Rgba{40, 40, 48, 255};
    });
}

CBitmap* makeButtonBitmap(double width, double height) {
    // At scale 2 the height in points equals half the pixel rows, so the rows above it form the
    // first (off) frame.
    const int32_t halfPixels = static_cast<int32_t>(height);
    return paintBitmap(width, height, [=](int32_t, int32_t y) {
        return y < halfPixels ? Rgba{30, 30, 30, 255} : Rgba{220, 60, 40, 255};
    });
}

void ControlTest::SetUp() {
    storeScaleIndex(&effect, kDefaultScaleIndex); // a test that picks a size must not shrink the next editor
    editor = std::make_unique<HeadlessEditor>(&effect, 240, 160);
    editor->setHost(&host);
    ASSERT_TRUE(editor->open(nullptr));
    // finishOpen runs only after open has succeeded.
    editor->finishOpen();
}

void ControlTest::TearDown() {
    editor->close();
}

// Walks the calls from newest to oldest, so it returns the latest automated value, or -1, outside
// the normalized range, when nothing was automated.
float ControlTest::lastAutomated() const {
    for (auto it = host.calls.rbegin(); it != host.calls.rend(); ++it)
        if (it->what == "automate") return it->value;
    return -1.0f;
}

// Turns the editor's current fine mask into the Modifiers that the tests hand to EditorEvents.
Modifiers ControlTest::fineKey() {
    return EditorEvents::modifiersFromButtons(modifierMasks().fine);
}

Modifiers ControlTest::resetKey() {
    return EditorEvents::modifiersFromButtons(modifierMasks().reset);
}
