// Two small pictures drawn headless and compared with committed PNG files. To draw them anew
// after an intended change of looks: VMC_UPDATE_GOLDEN=1 ./editor_framework_controls
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "editor/framework/TQBitmapCache.h"
#include "editor/framework/TQBitmapTransforms.h"
#include "editor/framework/TQHeadlessDraw.h"
#include "editor/framework/TQUIScale.h"
#include "editor/framework/controls/CTQAnimKnob.h"
#include "editor/framework/controls/CTQAnimSlider.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;

namespace {

// Channel differences up to this are rounding and antialiasing, not a change of looks.
constexpr int32_t kChannelTolerance = 8;
constexpr double kAllowedOddPixels = 0.01;

std::string goldenPath(const std::string& name) {
    return std::string(VMC_CONTROLS_GOLDEN_DIR) + "/" + name + ".png";
}

std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Compares a drawn frame with its golden picture, or writes the picture when asked to.
void expectMatchesGolden(CFrame* frame, const std::string& name) {
    auto drawn = owned(drawFrameToBitmap(frame, 2.0));
    ASSERT_NE(drawn, nullptr);
    if (const char* update = std::getenv("VMC_UPDATE_GOLDEN"); update != nullptr && *update == '1') {
        ASSERT_TRUE(writeFramePNG(frame, goldenPath(name), 2.0));
        GTEST_SKIP() << "wrote " << goldenPath(name);
    }
    const std::vector<uint8_t> bytes = readFileBytes(goldenPath(name));
    ASSERT_FALSE(bytes.empty()) << "missing " << goldenPath(name);
    auto golden = owned(decodePNG(bytes.data(), static_cast<int64_t>(bytes.size()), 2));
    ASSERT_NE(golden, nullptr);

    drawn->remember();
    golden->remember();
    CTQDirectPixelAccess drawnAccess(drawn), goldenAccess(golden);
    TQPixelRecord a, b;
    ASSERT_TRUE(drawnAccess.lock(a));
    ASSERT_TRUE(goldenAccess.lock(b));
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    int64_t oddPixels = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x) {
            const uint32_t p = a.pixels[y * a.stride + x], q = b.pixels[y * b.stride + x];
            for (int32_t shift = 0; shift < 32; shift += 8) {
                const int32_t difference =
                    static_cast<int32_t>((p >> shift) & 0xFF) - static_cast<int32_t>((q >> shift) & 0xFF);
                if (std::abs(difference) > kChannelTolerance) {
                    ++oddPixels;
                    break;
                }
            }
        }
    drawnAccess.unlock(a);
    goldenAccess.unlock(b);
    EXPECT_LE(oddPixels, static_cast<int64_t>(kAllowedOddPixels * a.width * a.height))
        << name << ": " << oddPixels << " pixels differ";
}

class GoldenImageTest : public ::testing::Test {
protected:
    void open(double width, double height) {
        storeScaleIndex(&effect, kDefaultScaleIndex);
        editor = std::make_unique<HeadlessEditor>(&effect, width, height);
        editor->setHost(&host);
        ASSERT_TRUE(editor->open(nullptr));
    }
    void TearDown() override {
        if (editor) editor->close();
    }
    EditorTestEffect effect;
    RecordingEditorHost host{&effect};
    std::unique_ptr<HeadlessEditor> editor;
};

} // namespace

// A knob at 30 % with the host's highlight marks and the lock icon.
TEST_F(GoldenImageTest, Knob) {
    open(48, 48);
    effect.setParameter(4, 0.3f, true);
    auto strip = owned(makeKnobStrip(24, 40));
    auto* knob = new CTQAnimKnob(CRect(4, 4, 44, 44), editor.get(), 4, 24, strip);
    editor->addControl(editor->getFrame(), knob);
    knob->setHitArea(CRect(0, 0, 40, 40));
    knob->setHighlightState(1, CColor(255, 0, 0, 255));
    knob->ensureReady();
    knob->setLocked(true);
    expectMatchesGolden(editor->getFrame(), "knob");
}

// A three-position switch in the middle, dimmed with the product's tint.
TEST_F(GoldenImageTest, DimmedSwitch) {
    open(28, 48);
    effect.setParameter(1, 0.5f, true);
    auto strip = owned(makeSwitchStrip(3, 20, 40));
    auto* slider = new CTQAnimSlider(CRect(4, 4, 24, 44), editor.get(), 1, 3, strip);
    editor->addControl(editor->getFrame(), slider);
    slider->dim(CColor(36, 38, 40, 150));
    expectMatchesGolden(editor->getFrame(), "dimmed_switch");
}
