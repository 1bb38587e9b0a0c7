/*
 * Checks how the editor's indicator lamps, channel-2 controls and meter movies follow the effect's
 * parameters and output values. The first two tests use the PanelTest fixture: they open the
 * editor for stereo or mono, set parameters on the effect and call tick() to refresh before
 * reading each control's shown frame or enabled state. The third builds its own editor over
 * MeterEffect, whose output values the test writes directly so refreshControls reads them.
 * Controls are found by tag, with kTagIndicator or kTagMeter ORed onto an index.
 */
#include "PanelFixture.h"
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/controls/CTQAnimSlider.h"
#include "editor/framework/controls/CTQExtendedMovieBitmap.h"
#include "product/editor/CTQSlowAnimKnob.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;

namespace {

// Returns the first movie bitmap among the controls, or null; a tag can be shared by a lamp and a
// switch.
CTQExtendedMovieBitmap* movie(const std::vector<CControl*>& controls) {
    for (CControl* control : controls)
        if (auto* m = dynamic_cast<CTQExtendedMovieBitmap*>(control)) return m;
    return nullptr;
}

class MeterEffect : public VelmoranMCImpl {
public:
    float outputs[3] = {0, 0, 0};
    // Indices 0 to 2 come from the array; any other index reads 0.
    float getOutputValue(int32_t index) override { return index >= 0 && index < 3 ? outputs[index] : 0.0f; }
};

} // namespace

TEST_F(PanelTest, LampsFollowChannelOneInStereoAndTheirOwnInDualMono) {
    open();
    // Channel 2's transformer is channel 1's index plus 12.
    const int32_t transformer1 = 11, transformer2 = 23, mode = 25;
    CTQExtendedMovieBitmap* leftLamp = movie(withTag(static_cast<int32_t>(kTagIndicator | transformer1)));
    CTQExtendedMovieBitmap* rightLamp = movie(withTag(static_cast<int32_t>(kTagIndicator | transformer2)));
    ASSERT_NE(leftLamp, nullptr);
    ASSERT_NE(rightLamp, nullptr);
    effect.setParameter(transformer1, 0.0f, true); // first colour
    // With three frames, 0 shows frame 0 and 1 shows frame 2.
    effect.setParameter(transformer2, 1.0f, true); // third colour
    effect.setParameter(mode, 0.0f, true);         // dual mono
    tick();
    EXPECT_EQ(leftLamp->shownFrame(), 0);
    EXPECT_EQ(rightLamp->shownFrame(), 2);
    effect.setParameter(mode, 1.0f, true); // stereo: the right lamps show channel 1's settings
    tick();
    EXPECT_EQ(rightLamp->shownFrame(), 0);
    // ... while the right-hand switch keeps showing its own parameter.
    CTQAnimSlider* rightSwitch = nullptr;
    // The last slider carrying the tag is kept.
    for (CControl* control : withTag(transformer2))
        if (auto* s = dynamic_cast<CTQAnimSlider*>(control)) rightSwitch = s;
    ASSERT_NE(rightSwitch, nullptr);
    EXPECT_EQ(rightSwitch->shownFrame(), 2);
}

TEST_F(PanelTest, AMonoInstanceDimsChannelTwoButItsMeterSelector) {
    open(1);
    // Indices 13 to 24 are channel 2's; only 24, the meter selector, stays enabled, and the rest
    // must sit at their defaults.
    for (int32_t index = 13; index <= 24; ++index)
        for (CControl* control : withTag(index)) {
            auto* extended = dynamic_cast<CTQExtendedControl*>(control);
            ASSERT_NE(extended, nullptr);
            EXPECT_EQ(extended->isEnabled(), index == 24) << index;
            if (index != 24) {
                EXPECT_FLOAT_EQ(control->getValueNormalized(), effect.getParameterDefault(index));
            }
        }
    for (CControl* control : withTag(25)) {
        EXPECT_FALSE(dynamic_cast<CTQExtendedControl*>(control)->isEnabled());
        // Mode reads 0, the dual mono position in the previous test.
        EXPECT_FLOAT_EQ(control->getValueNormalized(), 0.0f);
    }
    // Channel 1 still moves, and only the left-hand lamps follow it.
    CTQExtendedMovieBitmap* rightLamp = movie(withTag(static_cast<int32_t>(kTagIndicator | 23)));
    ASSERT_NE(rightLamp, nullptr);
    EXPECT_FALSE(rightLamp->isEnabled());
    effect.setParameter(11, 1.0f, true);
    tick();
    EXPECT_EQ(movie(withTag(static_cast<int32_t>(kTagIndicator | 11)))->shownFrame(), 2);
    // The lamp frame is the default scaled to the three frames and rounded: a default of 0.5 gives
    // 1.5, truncated to frame 1.
    EXPECT_EQ(rightLamp->shownFrame(), static_cast<int32_t>(effect.getParameterDefault(23) * 2 + 0.5f));
}

TEST(PanelMeters, NeedleAndEyeFramesFollowTheOutputValues) {
    MeterEffect effect;
    RecordingEditorHost host(&effect);
    VelmoranMCEditor editor(&effect);
    editor.setHost(&host);
    ASSERT_TRUE(editor.open(nullptr));
    std::vector<CControl*> vu;
    // Index 0 of the meter tag is the needle, index 2 the eye.
    PanelTest::collect(editor.contentContainer(), static_cast<int32_t>(kTagMeter | 0), vu);
    std::vector<CControl*> eye;
    PanelTest::collect(editor.contentContainer(), static_cast<int32_t>(kTagMeter | 2), eye);
    ASSERT_EQ(vu.size(), 1u);
    ASSERT_EQ(eye.size(), 1u);
    const struct {
        float value;
        int32_t needle, eyeFrame;
    } cases[] = {{1.0f, 90, 15}, {0.5f, 45, 8}, {0.0f, 0, 0}};
    for (const auto& c : cases) {
        // Outputs 0 and 2 get the same value, so both meters are checked against one input.
        effect.outputs[0] = effect.outputs[2] = c.value;
        editor.refreshControls();
        EXPECT_EQ(dynamic_cast<CTQExtendedMovieBitmap*>(vu[0])->shownFrame(), c.needle) << c.value;
        EXPECT_EQ(dynamic_cast<CTQExtendedMovieBitmap*>(eye[0])->shownFrame(), c.eyeFrame) << c.value;
    }
    editor.close();
}
