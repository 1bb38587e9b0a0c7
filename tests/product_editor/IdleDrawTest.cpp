// Nothing moves, nothing is drawn: what the idle refresh invalidates, counted in pixels.
#include <cmath>

#include "PanelFixture.h"
#include "editor/framework/TQEditorFrame.h"
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/TQHeadlessDraw.h"
#include "vstgui/lib/coffscreencontext.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;

namespace {

// The product's effect with its meters and lights set by the test (silence: all zero).
class StillEffect : public VelmoranMCImpl {
public:
    float outputs[3] = {0, 0, 0};
    float getOutputValue(int32_t index) override { return index >= 0 && index < 3 ? outputs[index] : 0.0f; }
};

struct IdlePanel {
    explicit IdlePanel(int32_t inputs, float scale = 1.0f) {
        effect.setChannelConfig(inputs, inputs == 1 ? 1 : 2);
        editor.setHost(&host);
        EXPECT_TRUE(editor.open(nullptr));
        if (scale != 1.0f) editor.setUIScale(scale);
        frame = dynamic_cast<TQEditorFrame*>(editor.getFrame());
        const CRect pixels = frame->getViewSize();
        canvas =
            COffscreenContext::create(CPoint(std::ceil(pixels.getWidth()), std::ceil(pixels.getHeight())));
        // The first frame: everything is drawn once.
        ticks(1);
        frame->invalid();
        drawInvalidated(frame, canvas);
        frame->resetInvalidationCount();
    }
    ~IdlePanel() { editor.close(); }
    void ticks(int32_t count) {
        // As a window runs: refresh, the frame's idle (which invalidates views marked dirty), drawing.
        for (int32_t i = 0; i < count; ++i) {
            editor.refreshControls();
            editor.getFrame()->idle();
            drawInvalidated(frame, canvas);
        }
    }
    StillEffect effect;
    RecordingEditorHost host{&effect};
    VelmoranMCEditor editor{&effect};
    TQEditorFrame* frame = nullptr;
    SharedPointer<COffscreenContext> canvas;
};

} // namespace

TEST(PanelIdle, ASilentUnchangingPanelInvalidatesNothingAfterItsFirstFrame) {
    const struct {
        int32_t inputs;
        float scale;
    } cases[] = {{2, 1.0f}, {1, 1.0f}, {2, 0.5f}, {2, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inputs << " inputs at " << c.scale);
        IdlePanel panel(c.inputs, c.scale);
        ASSERT_NE(panel.frame, nullptr);
        panel.ticks(200); // four seconds of refreshes
        EXPECT_EQ(panel.frame->invalidatedArea(), 0.0);
        EXPECT_EQ(panel.frame->invalidations(), 0);
    }
}

// A needle that stays on its frame (under a pixel at the tip, at any scale) is not redrawn; one
// that moves redraws part of its meter and nothing else, and a small move a small part: where
// the needle was and where it is.
TEST(PanelIdle, OnlyANeedleThatMovesIsRedrawnAndOnlyWhereItMoves) {
    for (const double scale : {0.5, 1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        IdlePanel panel(2, static_cast<float>(scale));
        std::vector<CControl*> vu;
        PanelTest::collect(panel.editor.contentContainer(), static_cast<int32_t>(kTagMeter | 0), vu);
        ASSERT_EQ(vu.size(), 1u);
        const CRect meter = vu[0]->getViewSize();
        const double meterPixels = meter.getWidth() * scale * meter.getHeight() * scale;
        const struct {
            float level;
            bool redraws;
            bool small;
        } steps[] = {{0.5f, true, false},
                     {0.503f, false, false},
                     {0.497f, false, false},
                     {0.52f, true, true},
                     {0.52f, false, false}};
        for (const auto& step : steps) {
            SCOPED_TRACE(testing::Message() << "level " << step.level);
            panel.frame->resetInvalidationCount();
            panel.effect.outputs[0] = step.level;
            panel.ticks(1);
            if (step.redraws) {
                EXPECT_GT(panel.frame->invalidatedArea(), 0.0);
                // The meter's rectangle, rounded out to whole pixels.
                const double rim = 2 * (meter.getWidth() + meter.getHeight()) * scale + 4;
                EXPECT_LE(panel.frame->invalidatedArea(), meterPixels + rim);
                if (step.small) {
                    EXPECT_LT(panel.frame->invalidatedArea(), meterPixels / 4);
                }
            } else {
                EXPECT_EQ(panel.frame->invalidatedArea(), 0.0);
            }
        }
    }
}
