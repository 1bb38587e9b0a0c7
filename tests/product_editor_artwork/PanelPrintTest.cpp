/*
 * Checks the printed panel: the knob scales and legends that panelPrint builds from EffectTexts.
 * The fixture builds one PanelPrint per test; scaleAt finds a scale by its knob centre in points
 * and legendTexts reduces a scale to its printed strings, so tests compare against literal text
 * lists. Legend positions are checked against toolkitKnobDegrees, the same mapping the knob images
 * are tested with, and legend boxes against the control rectangles from panelControls and against
 * each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ArtworkExpectations.h"
#include "product/editor/artwork/EffectTexts.h"
#include "product/editor/artwork/KnobScale.h"
#include "product/editor/artwork/PanelLayout.h"
#include "product/editor/artwork/PanelLegends.h"
#include "product/effect/VelmoranMCParameters.h"

using namespace VelmoranMC;
using namespace VelmoranMC::PanelArt;

namespace {

class PanelPrintTest : public ::testing::Test {
protected:
    // Matches the centre exactly, so callers must pass the layout's own coordinates; when none
    // matches it records a failure and returns the first scale so the test runs on.
    const KnobScale& scaleAt(double x, double y) {
        for (const KnobScale& scale : print.scales)
            if (scale.centre.x == x && scale.centre.y == y) return scale;
        ADD_FAILURE() << "no scale at " << x << "," << y;
        return print.scales.front();
    }
    static std::vector<std::string> legendTexts(const KnobScale& scale) {
        std::vector<std::string> texts;
        for (const ScaleLegend& legend : scale.legends)
            texts.push_back(legend.text);
        return texts;
    }

    EffectTexts texts;
    // Members initialise in declaration order, so texts is built before panelPrint reads it.
    PanelPrint print = panelPrint(texts);
};

} // namespace

TEST_F(PanelPrintTest, ScaleLegendsSitOnTheRayTheKnobTakesForTheirStep) {
    ASSERT_EQ(print.scales.size(), 14u); // seven knobs per channel
    for (const KnobScale& scale : print.scales) {
        for (const ScaleLegend& legend : scale.legends) {
            SCOPED_TRACE(legend.text);
            // A legend's step maps to the fraction step/(steps-1) of the range; on a 6-step
            // 150-degree scale step 0 sits at -75 degrees and step 5 at 75.
            const double expected =
                toolkitKnobDegrees(scale.rangeDegrees, static_cast<double>(legend.step) / (scale.steps - 1));
            // Screen y grows downward, so atan2 of (dx, -dy) measures clockwise from twelve
            // o'clock, as toolkitKnobDegrees does.
            const double found =
                degrees(std::atan2(legend.centre.x - scale.centre.x, scale.centre.y - legend.centre.y));
            EXPECT_NEAR(std::remainder(found - expected, 360.0), 0.0, 0.01);
        }
    }
}

TEST_F(PanelPrintTest, LegendsAreTheEffectsValueTexts) {
    // Channel 1 knobs: discrete ratio, attack, recover, and a gain.
    EXPECT_EQ(legendTexts(scaleAt(109, 289)),
              (std::vector<std::string>{"1.2:1", "2:1", "3:1", "4:1", "6:1", "Flood"}));
    const KnobScale& attack = scaleAt(214, 304);
    EXPECT_EQ(legendTexts(attack), (std::vector<std::string>{"0.1", "0.5", "1", "5", "10", "30"}));
    EXPECT_EQ(attack.unit, "ms");
    const KnobScale& recover = scaleAt(214, 410);
    EXPECT_EQ(legendTexts(recover), (std::vector<std::string>{"0.1", "0.25", "0.5", "0.8", "1.2", "Dual"}));
    EXPECT_EQ(recover.unit, "s");
    // A 24-step scale names its ends and every third step between.
    const KnobScale& gain = scaleAt(1024 - 337, 395);
    EXPECT_EQ(gain.steps, 24);
    EXPECT_EQ(legendTexts(gain),
              (std::vector<std::string>{"1", "4", "7", "10", "13", "16", "19", "22", "24"}));
}

TEST_F(PanelPrintTest, NamesOfTheControlsComeFromTheEffect) {
    std::vector<std::string> printed;
    for (const PanelLegend& legend : print.legends)
        printed.push_back(legend.text);
    // Each name must appear at least once among the legend texts; order and extra legends are not
    // checked.
    for (const char* name :
         {"THRESHOLD",       "GAIN",     "RATIO", "ATTACK", "RECOVER", "SC FILTER", "TRANSFORMER", "METER",
          "OPTICAL",         "DISCRETE", "STEEL", "IRON",   "NICKEL",  "OUTPUT",    "DUAL MONO",   "STEREO",
          "HARDWIRE BYPASS", "IN",       "OUT",   "CH 1",   "CH 2",    "VELMORAN",  "CORVANE"})
        EXPECT_NE(std::find(printed.begin(), printed.end(), name), printed.end()) << name;
}

TEST_F(PanelPrintTest, NoLegendHidesUnderAControlOrAnotherLegend) {
    const std::vector<PanelControl> controls = panelControls();
    for (size_t i = 0; i < print.legends.size(); ++i) {
        const PanelLegend& legend = print.legends[i];
        SCOPED_TRACE(legend.text + " at " + std::to_string(legend.centre.x) + "," +
                     std::to_string(legend.centre.y));
        // Inside the plate, clear of the rack ears.
        EXPECT_GE(legend.box.left, 44);
        EXPECT_LE(legend.box.right, 1024 - 44);
        EXPECT_GE(legend.box.top, 4);
        EXPECT_LE(legend.box.bottom, kPanelHeight - 4);
        // Every legend box is tested against every control rectangle and, once per pair, against
        // every later legend.
        for (const PanelControl& control : controls)
            EXPECT_FALSE(legend.box.intersects(controlRect(control))) << control.file;
        for (size_t j = i + 1; j < print.legends.size(); ++j)
            EXPECT_FALSE(legend.box.intersects(print.legends[j].box)) << print.legends[j].text;
    }
}

TEST_F(PanelPrintTest, ChannelsPrintTheSameScalesMirrored) {
    // Knob scales are symmetric about their knob, so channel 2's is channel 1's moved to the mirrored centre.
    for (const KnobScale& left : print.scales) {
        // Scales right of kPanelCentreX belong to channel 2 and are reached as partners, so each
        // pair is checked once, from the left.
        if (left.centre.x > kPanelCentreX) continue;
        const KnobScale& right = scaleAt(1024 - left.centre.x, left.centre.y);
        EXPECT_EQ(legendTexts(left), legendTexts(right));
        // Checking sizes before the loop keeps k in range for both scales.
        ASSERT_EQ(left.legends.size(), right.legends.size());
        for (size_t k = 0; k < left.legends.size(); ++k)
            EXPECT_NEAR(left.legends[k].centre.x - left.centre.x, right.legends[k].centre.x - right.centre.x,
                        1e-9);
    }
}
