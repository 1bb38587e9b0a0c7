// Two small pictures drawn headless and compared with committed PNG files. To draw them anew
// after an intended change of looks: VMC_UPDATE_GOLDEN=1 ./editor_framework_controls
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ControlTestSupport.h"
#include "editor/GoldenImage.h"
#include "editor/framework/TQBitmapCache.h"
#include "editor/framework/TQBitmapTransforms.h"
#include "editor/framework/TQHeadlessDraw.h"
#include "editor/framework/TQUIScale.h"
#include "editor/framework/controls/CTQAnimKnob.h"
#include "editor/framework/controls/CTQAnimSlider.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;

namespace {

void expectMatchesGolden(CFrame* frame, const std::string& name) {
    ::expectMatchesGolden(frame, VMC_CONTROLS_GOLDEN_DIR, name);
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
