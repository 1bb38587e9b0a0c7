/*
 * Checks the opened panel's layout and behaviour: control positions, frame counts and knob
 * geometry against tables, the mirroring of the two channel halves, child order of the centre
 * controls, switch dragging and hit areas, toolbar contents and the oversampling menu, inverted
 * bypass switches, the VU reference field and its preference, the About page's placement and
 * clicks, and headless drawing. Every test calls open() from the PanelTest fixture, finds controls
 * with withTag or at by tag and centre, and drives them through setParameter with tick,
 * valueChanged, or synthetic clicks through EditorEvents.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "PanelFixture.h"
#include "editor/EditorEvents.h"
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/TQHeadlessDraw.h"
#include "editor/framework/controls/CTQAnimSlider.h"
#include "editor/framework/controls/CTQExtendedMovieBitmap.h"
#include "editor/framework/controls/CTQOnOffButton.h"
#include "editor/framework/controls/CTQToolbarBankButtons.h"
#include "editor/framework/toolbar/CTQPluginToolbarContainer.h"
#include "framework/effect/TQEffectPreferences.h"
#include "framework/platform/TQPlatform.h"
#include "product/editor/CTQSlowAnimKnob.h"
#include "product/editor/VelmoranMCPanelControls.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/ctextedit.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;
using namespace VelmoranMC::Panel;

TEST_F(PanelTest, EveryControlSitsWhereTheTableSaysAndTheHalvesMirror) {
    open();
    struct Row {
        uint32_t tag;
        const char* kind;
        double x1, y;
        int32_t frames;
    };
    // Channel 1's controls; channel 2's are at 1024 - x with the parameter + 12.
    const Row rows[] = {
        {kTagMeter | 0, "movie", 394, 99, 91},
        {kTagIndicator | kTagInverted | 1, "movie", 122, 139, 2},
        {kTagIndicator | kTagInverted | 4, "movie", 397, 261, 2},
        {kTagIndicator | 11, "movie", 428, 385, 3},
        {12, "movie", 214, 45, 3},
        {11, "slider", 457, 390, 3},
        {12, "slider", 213, 88, 3},
        {7, "knob", 214, 304, 6},
        {8, "knob", 214, 410, 6},
        {6, "knob", 109, 289, 6},
        {2, "knob", 109, 70, 24},
        {3, "knob", 212, 190, 24},
        {5, "knob", 109, 411, 24},
        {9, "knob", 337, 395, 24},
        {kTagInverted | 1, "slider", 121, 168, 2},
        {kTagInverted | 4, "slider", 397, 290, 2},
        {kTagInverted | 10, "slider", 307, 273, 2},
    };
    // Each row is checked for channel 1 at its own place and for channel 2 at the mirrored place
    // with the twin tag.
    for (const Row& row : rows) {
        const bool meter = (row.tag & kTagMeter) != 0;
        // Meter tags pair with the next index (kTagMeter | 0 with kTagMeter | 1); all others add
        // 12 to the parameter.
        const uint32_t twinTag = meter ? row.tag + 1 : row.tag + 12;
        for (int channel = 0; channel < 2; ++channel) {
            const uint32_t tag = channel == 0 ? row.tag : twinTag;
            std::vector<CControl*> found = withTag(static_cast<int32_t>(tag));
            // Some tags appear twice in a half (the meter select knob and its lamps); pick by centre.
            CControl* control = nullptr;
            // The mirror is about x = 512: gain knob 9 at 337 becomes 21 at 1024 - 337 = 687.
            const double x = channel == 0 ? row.x1 : 1024 - row.x1;
            // The 0.51 tolerance accepts centres on half points; if several match, the last one
            // wins.
            for (CControl* candidate : found)
                if (std::abs(centre(candidate).x - x) < 0.51 && std::abs(centre(candidate).y - row.y) < 0.51)
                    control = candidate;
            ASSERT_NE(control, nullptr) << std::hex << tag << " at " << x << "," << row.y;
            const std::string kind = row.kind;
            if (kind == "movie") {
                auto* movie = dynamic_cast<CTQExtendedMovieBitmap*>(control);
                ASSERT_NE(movie, nullptr) << std::hex << tag;
                EXPECT_EQ(movie->frameCount(), row.frames);
            } else if (kind == "slider") {
                auto* slider = dynamic_cast<CTQAnimSlider*>(control);
                ASSERT_NE(slider, nullptr) << std::hex << tag;
                EXPECT_EQ(slider->frameCount(), row.frames);
            } else {
                auto* knob = dynamic_cast<CTQSlowAnimKnob*>(control);
                ASSERT_NE(knob, nullptr) << std::hex << tag;
                EXPECT_EQ(knob->frameCount(), row.frames);
                // A knob's hit area starts a sixth of its width in from the left.
                const CRect area = knob->hitArea();
                EXPECT_NEAR(area.left, control->getViewSize().getWidth() / 6, 1e-6);
                // Knobs with 6 frames sweep 150 degrees and the rest 345, compared in radians: 345
                // degrees is about 6.0214.
                EXPECT_NEAR(knob->knobRangeAngle(), (row.frames == 6 ? 150 : 345) * 3.14159265358979 / 180,
                            1e-5);
            }
        }
    }
    // The gain knobs of both halves, the example of the mirror.
    EXPECT_EQ(centre(withTag(9)[0]).x, 337);
    EXPECT_EQ(centre(withTag(21)[0]).x, 687);
}

TEST_F(PanelTest, TheCentreControlsSitOnTheCentreLineAndTheLampsAndEyeComeFirst) {
    open();
    struct Row {
        uint32_t tag;
        bool slider;
        double y;
        int32_t frames;
    };
    const Row rows[] = {
        {kTagInverted | 0, false, 315, 2}, // hard-wire bypass lamp
        {25, false, 268, 2},               // mode lamp
        {kTagMeter | 2, false, 413, 16},   // magic eye
        {25, true, 280, 2},                // mode switch
        {kTagInverted | 0, true, 344, 2},  // hard-wire bypass switch
    };
    std::vector<CView*> order;
    editor->contentContainer()->forEachChild([&](CView* view) { order.push_back(view); });
    // A view's index in the content container's child order.
    auto position = [&](CView* view) { return std::find(order.begin(), order.end(), view) - order.begin(); };
    // Channel 1's VU meter bounds the channel controls from the front, channel 2's stage switch
    // with tag kTagInverted | 22 (10 + 12) from the back.
    const auto firstOfChannels = position(at(kTagMeter | 0, 394, 99));
    const auto lastOfChannels = position(at(kTagInverted | 22, 1024 - 307, 273));
    ASSERT_LT(firstOfChannels, lastOfChannels);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.tag << std::dec << " at y " << row.y);
        // The centre controls all sit on x = 512.
        CControl* control = at(row.tag, 512, row.y);
        ASSERT_NE(control, nullptr);
        if (row.slider) {
            auto* slider = dynamic_cast<CTQAnimSlider*>(control);
            ASSERT_NE(slider, nullptr);
            EXPECT_EQ(slider->frameCount(), row.frames);
            // Switches must come after every channel control and lamps or the eye before them.
            EXPECT_GT(position(control), lastOfChannels);
        } else {
            auto* movie = dynamic_cast<CTQExtendedMovieBitmap*>(control);
            ASSERT_NE(movie, nullptr);
            EXPECT_EQ(movie->frameCount(), row.frames);
            EXPECT_LT(position(control), firstOfChannels);
        }
    }
}

// Each switch is dragged along its axis over its share of the frame, and only inside its hit area.
TEST_F(PanelTest, SwitchesDragAlongTheirAxisOverTheirTravelInsideTheirHitArea) {
    open();
    struct Row {
        uint32_t tag; // channel 1's, or a centre control's
        double x, y;
        bool horizontal;
        double travel, insetX, insetY;
        bool mirrored;
    };
    const Row rows[] = {
        {11, 457, 390, false, 0.5, 1.0 / 5, 1.0 / 8, true}, // transformer
        {12, 213, 88, true, 0.8, 1.0 / 6, 1.0 / 4, true},   // meter select
        {kTagInverted | 1, 121, 168, true, 1.0, 1.0 / 6, 1.0 / 4, true},
        {kTagInverted | 4, 397, 290, true, 1.0, 1.0 / 6, 1.0 / 4, true},
        {kTagInverted | 10, 307, 273, true, 1.0, 1.0 / 6, 1.0 / 4, true},
        {25, 512, 280, true, 1.0, 1.0 / 6, 1.0 / 4, false},
        {kTagInverted | 0, 512, 344, true, 1.0, 1.0 / 6, 1.0 / 4, false},
    };
    CFrame* frame = editor->getFrame();
    for (const Row& row : rows)
        for (int channel = 0; channel < (row.mirrored ? 2 : 1); ++channel) {
            // Channel 2's switch has the parameter plus 12 and sits at the mirrored x; centre rows
            // run once.
            const uint32_t tag = row.tag + (channel == 0 ? 0 : 12);
            const double x = channel == 0 ? row.x : 1024 - row.x;
            SCOPED_TRACE(testing::Message() << std::hex << tag << std::dec << " at " << x << "," << row.y);
            auto* slider = dynamic_cast<CTQAnimSlider*>(at(tag, x, row.y));
            ASSERT_NE(slider, nullptr);
            const CRect r = slider->getViewSize();
            // A point of the control's own coordinates, as the frame sees it.
            auto inFrame = [&](double px, double py) {
                CPoint p(px, py);
                slider->localToFrame(p);
                return p;
            };
            // A horizontal extent is floored to whole points; a vertical one is used as it is.
            const double extent = row.horizontal ? std::floor(r.getWidth()) : r.getHeight();
            const double travel = row.travel * extent;
            // The offset from the leading edge is the untravelled margin on that side plus a
            // quarter of the travel: for the transformer, with travel 0.5 of height h, that is h/4
            // + h/8 = 3h/8.
            const double quarter = (extent - travel) / 2 + travel / 4;
            // A quarter of the way along: left is 0, top is 1.
            const CPoint atQuarter = row.horizontal ? inFrame(r.left + quarter, r.getCenter().y)
                                                    : inFrame(r.getCenter().x, r.top + quarter);
            EditorEvents::click(frame, atQuarter);
            // A quarter of the travel reads 0.25 horizontally but 0.75 vertically, because the top
            // end is 1.
            EXPECT_NEAR(slider->getValue(), row.horizontal ? 0.25 : 0.75, 0.01);

            // The hit area is inset by these shares of the size; each probe lies one point outside
            // or inside one edge.
            const double dx = r.getWidth() * row.insetX;
            const double dy = r.getHeight() * row.insetY;
            const struct {
                CPoint where;
                bool takes;
            } probes[] = {
                {{r.left + dx - 1, r.getCenter().y}, false},   {{r.left + dx + 1, r.getCenter().y}, true},
                {{r.right - dx + 1, r.getCenter().y}, false},  {{r.right - dx - 1, r.getCenter().y}, true},
                {{r.getCenter().x, r.top + dy - 1}, false},    {{r.getCenter().x, r.top + dy + 1}, true},
                {{r.getCenter().x, r.bottom - dy + 1}, false}, {{r.getCenter().x, r.bottom - dy - 1}, true},
            };
            for (const auto& probe : probes) {
                // Setting the value to the quarter first means a probe that takes must move it
                // away from there.
                EditorEvents::click(frame, atQuarter);
                const float before = slider->getValue();
                EditorEvents::click(frame, inFrame(probe.where.x, probe.where.y));
                // A probe inside the hit area must change the value, one outside must leave it.
                EXPECT_EQ(slider->getValue() != before, probe.takes)
                    << "click at " << probe.where.x - r.left << "," << probe.where.y - r.top
                    << " of the control";
            }
        }
}

TEST_F(PanelTest, TheFrameHoldsToolbarPanelAndInformationBar) {
    open();
    const CRect background(0, 0, 1024, editor->backgroundBitmap()->getHeight());
    EXPECT_EQ(editor->getFrame()->getViewSize().getWidth(), 1024);
    // The frame is 48 points taller than the background, room for the toolbar and the information
    // bar.
    EXPECT_EQ(editor->getFrame()->getViewSize().getHeight(), background.getHeight() + 48);
    auto* bar = dynamic_cast<CTQPluginToolbarContainer*>(editor->toolbarContainer());
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->bypassButton(), nullptr);
    // Bypass has tag 0 and the bank buttons 28; no MIDI learn button is built.
    EXPECT_EQ(bar->bypassButton()->getTag(), 0);
    ASSERT_NE(bar->bankButtons(), nullptr);
    EXPECT_EQ(bar->bankButtons()->getTag(), 28);
    EXPECT_NE(bar->undoButton(), nullptr);
    EXPECT_EQ(bar->midiLearnButton(), nullptr);
    // The right side holds four items: three controls with tags 26, 27 and 29, then the
    // oversampling menu.
    const auto& right = bar->toolbarLayout().items(CTQPluginToolbarLayout::kRight);
    ASSERT_EQ(right.size(), 4u);
    EXPECT_EQ(dynamic_cast<CControl*>(right[0].view)->getTag(), 26);
    EXPECT_EQ(dynamic_cast<CControl*>(right[1].view)->getTag(), 27);
    EXPECT_EQ(dynamic_cast<CControl*>(right[2].view)->getTag(), 29);

    // Oversampling: a menu showing the factor, both ways.
    auto* menu = dynamic_cast<COptionMenu*>(right[3].view);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getTag(), 31);
    ASSERT_EQ(menu->getNbEntries(), 3);
    EXPECT_EQ(menu->getCurrentIndex(), 0);
    EXPECT_EQ(menu->getEntry(2)->getTitle(), "4x");
    // The menu index is the parameter times 2: 0.5 selects index 1, and index 2 writes back 1.0.
    effect.setParameter(31, 0.5f, true);
    tick();
    EXPECT_EQ(menu->getCurrentIndex(), 1);
    menu->setValue(2.0f);
    editor->valueChanged(menu);
    EXPECT_FLOAT_EQ(effect.getParameter(31), 1.0f);
}

TEST_F(PanelTest, BypassSwitchesAreInverted) {
    open();
    // Parameter 4 at 0 means the stage is in; the switch is inverted, so it shows frame 1.
    effect.setParameter(4, 0.0f, true); // discrete stage 1 in (bypass off)
    tick();
    CControl* sw = nullptr;
    for (CControl* c : withTag(static_cast<int32_t>(kTagInverted | 4)))
        if (dynamic_cast<CTQAnimSlider*>(c)) sw = c;
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(dynamic_cast<CTQAnimSlider*>(sw)->shownFrame(), 1);
    // Setting the switch to 0 must write 1 to the parameter.
    sw->setValueNormalized(0.0f);
    editor->valueChanged(sw);
    EXPECT_FLOAT_EQ(effect.getParameter(4), 1.0f);
}

TEST_F(PanelTest, TheVUReferenceFieldParsesAndStoresTheLevelInEffect) {
    open();
    std::vector<CControl*> fields = withTag(30);
    ASSERT_EQ(fields.size(), 1u);
    auto* field = dynamic_cast<CTextEdit*>(fields[0]);
    ASSERT_NE(field, nullptr);
    const std::string domain = preferenceDomain(&effect, kTQPreferenceScopeProduct);
    // The preference always equals the level in effect: the next instance starts there.
    struct Case {
        const char* text;
        double decibels;
    };
    // Text is parsed as decibels and stored as the amplitude 10^(dB/20): -10 gives about 0.316,
    // "-20,5" is read with a comma decimal as -20.5, and empty text gives 0 dB, that is 1.0.
    for (const Case& c : {Case{"-10", -10}, Case{"-20,5", -20.5}, Case{"", 0}}) {
        field->setText(c.text);
        editor->valueChanged(field);
        EXPECT_NEAR(effect.getParameter(30), std::pow(10.0, c.decibels / 20), 1e-6) << c.text;
        // The default of -1 makes a missing preference fail the comparison.
        EXPECT_FLOAT_EQ(readFloatPreference("VUReferenceLevel", domain.c_str(), false, -1.0f),
                        effect.getParameter(30))
            << c.text;
    }
}

TEST_F(PanelTest, TheAboutPageOpensCentredBelowTheToolbarWithItsVersionAndReferenceInTenPoints) {
    open();
    // The About page container carries tag -1.
    std::vector<CControl*> splashes = withTag(-1);
    CTQSplashScreenContainer* splash = nullptr;
    for (CControl* control : splashes)
        if (auto* s = dynamic_cast<CTQSplashScreenContainer*>(control)) splash = s;
    ASSERT_NE(splash, nullptr);
    CTQSplashScreenContainerView* page = splash->containerPage();
    ASSERT_NE(page, nullptr);
    const CCoord w = page->getViewSize().getWidth(), h = page->getViewSize().getHeight();
    // The page is centred in the 1024-point width and in the background's height, moved down 24
    // points for the toolbar, with half points dropped by trunc.
    const CCoord left = std::trunc((1024 - w) / 2);
    const CCoord top = std::trunc((editor->backgroundBitmap()->getHeight() - h) / 2) + 24;
    EXPECT_EQ(page->getViewSize(), CRect(left, top, left + w, top + h));

    CTextLabel* label = nullptr;
    // Keeps the last plain label on the page, skipping text fields, which are labels too.
    page->forEachChild([&](CView* view) {
        if (auto* l = dynamic_cast<CTextLabel*>(view);
            l != nullptr && dynamic_cast<CTextEdit*>(view) == nullptr)
            label = l;
    });
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "Version 1.5.1");
    EXPECT_EQ(label->getFont()->getSize(), 10);
    auto* field = dynamic_cast<CTextEdit*>(withTag(30)[0]);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getFont()->getSize(), 10);

    // The click area (280, 0)-(744, 244) of the background, below the 24-point toolbar.
    CFrame* frame = editor->getFrame();
    const struct {
        CPoint where;
        bool opens;
    } clicks[] = {
        {{281, 25}, true}, {{743, 24 + 243}, true}, {{512, 24 + 120}, true}, {{512, 24 + 246}, false}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(testing::Message() << c.where.x << "," << c.where.y);
        EditorEvents::click(frame, c.where);
        EXPECT_EQ(splash->isOpen(), c.opens);
        if (!splash->isOpen()) continue;
        // A click on the page's empty lowest corner closes it: the page is where it is drawn.
        EditorEvents::click(frame, CPoint(left + 3, top + h - 3));
        EXPECT_FALSE(splash->isOpen());
        // Closing again leaves the page shut whatever the previous click did, ready for the next
        // case.
        splash->close();
    }
}

// Writes the panel as drawn headless when VMC_PANEL_PICTURE names a file (for looking at it).
TEST_F(PanelTest, DrawsThePanelHeadless) {
    open();
    // Drawn at scale 2, the 1024-point panel becomes 2048 pixels wide.
    CBitmap* picture = drawFrameToBitmap(editor->getFrame(), 2.0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getWidth(), 2048);
    if (const char* path = std::getenv("VMC_PANEL_PICTURE")) {
        EXPECT_TRUE(writeFramePNG(editor->getFrame(), path));
        // A second picture at scale 1, written beside the first with ".half.png" appended.
        EXPECT_TRUE(writeFramePNG(editor->getFrame(), std::string(path) + ".half.png", 1.0));
        // The About page open, at the UI scales (the frame is zoomed: one pixel per point).
        std::vector<CControl*> splashes = withTag(-1);
        for (CControl* control : splashes)
            if (auto* splash = dynamic_cast<CTQSplashScreenContainer*>(control))
                for (const float scale : {0.5f, 1.0f, 2.0f}) {
                    editor->setUIScale(scale);
                    ASSERT_TRUE(splash->open());
                    const std::string name =
                        std::string(path) + ".about" + std::to_string(std::lround(scale * 100)) + ".png";
                    EXPECT_TRUE(writeFramePNG(editor->getFrame(), name, 1.0));
                    splash->close();
                }
    }
    // Releases the bitmap returned by drawFrameToBitmap.
    picture->forget();
}
