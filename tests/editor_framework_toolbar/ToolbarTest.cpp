/*
 * Exercises the toolbar and information bar that the framework editor builds. It covers which
 * controls appear for a given feature mask, bank count and editor flags, where the layout places
 * them, and what reaches the effect, host or platform when they are used. Tests open a
 * ToolbarEditor on a test effect with a recording host, act on controls through valueChanged or
 * synthetic mouse events, and close the editor at the end. Information-bar tests replace the URL
 * opener and the message sink, so requested openings and message boxes can be read back. The last
 * test compares the drawn frame with a committed golden image.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

#include "ToolbarEditor.h"
#include "common/TemporaryFolder.h"
#include "editor/EditorEvents.h"
#include "editor/EmptyImage.h"
#include "editor/GoldenImage.h"
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/TQFonts.h"
#include "editor/framework/TQHeadlessDraw.h"
#include "editor/framework/controls/CTQOnOffButton.h"
#include "editor/framework/controls/CTQToolbarBankButtons.h"
#include "editor/framework/controls/CTQToolbarKnob.h"
#include "editor/framework/controls/CTQToolbarTextSlider.h"
#include "editor/framework/controls/CTQUIScalingOptionMenu.h"
#include "editor/framework/toolbar/CTQInformationBar.h"
#include "framework/platform/TQPlatform.h"
#include "sdk/appkit/AppKit.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/coptionmenu.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;

namespace {

// Test effect that reports a fixed bank count, used where the bank controls and the strip width
// depend on it.
class CountedBanks : public EditorTestEffect {
public:
    explicit CountedBanks(int32_t banks) : banks_(banks) {}
    int32_t getNumBanks() override { return banks_; }

private:
    int32_t banks_;
};

// Builds a toolbar knob with the given parameter tag and an empty image, standing in for a
// product's right-hand control.
CControl* productKnob(TQEditorBase* editor, int32_t tag) {
    return new CTQToolbarKnob(CPoint(0, 0), editor, tag, emptyImage(), CColor(13, 133, 181, 255), false);
}

} // namespace

TEST(Toolbar, TheProductsOrderAcrossTheBar) {
    EditorTestEffect effect;
    effect.features = 0xE2;
    RecordingEditorHost host(&effect);
    ToolbarEditor editor(&effect, 1024);
    editor.setHost(&host);
    CControl* mix = productKnob(&editor, 2);
    CControl* sideChain = productKnob(&editor, 4);
    auto* keyIn = new CTQOnOffButton(CRect(0, 0, 48, 24), &editor, 5, emptyImage(), 2);
    // The right-hand controls are given in the order mix, side chain, key. The -1 is the bank
    // parameter, so the bank buttons select banks directly.
    ASSERT_TRUE(editor.openWith({mix, sideChain, keyIn}, -1));
    CTQPluginToolbarContainer* bar = editor.bar();
    ASSERT_NE(bar, nullptr);
    // bypass | spacer, undo, redo, spacer, banks, spacer, copy, spacer 12, paste, spacer, reset | mix, sc,
    // key
    ASSERT_NE(bar->bypassButton(), nullptr);
    EXPECT_EQ(bar->bypassButton()->getViewSize().left, 0);
    // The centre list holds views and spacers in insertion order; a spacer has a null view and
    // carries its width in spacerWidth.
    const auto& centre = bar->toolbarLayout().items(CTQPluginToolbarLayout::kCentre);
    std::vector<std::string> kinds;
    for (const auto& item : centre)
        kinds.push_back(item.view == nullptr              ? "spacer " + std::to_string(int(item.spacerWidth))
                        : item.view == bar->undoButton()  ? "undo"
                        : item.view == bar->redoButton()  ? "redo"
                        : item.view == bar->bankButtons() ? "banks"
                        : item.view == bar->copyButton()  ? "copy"
                        : item.view == bar->pasteButton() ? "paste"
                        : item.view == bar->resetButton() ? "reset"
                                                          : "?");
    EXPECT_EQ(kinds, (std::vector<std::string>{"spacer 24", "undo", "redo", "spacer 24", "banks", "spacer 24",
                                               "copy", "spacer 12", "paste", "spacer 24", "reset"}));
    // Widths here are fractional (icon + 43.2): positions are rounded to whole points.
    EXPECT_NEAR(mix->getViewSize().right, 1024, 0.5);
    // The right group is laid leftwards in the given order, so each later control ends where the
    // previous one begins.
    EXPECT_NEAR(sideChain->getViewSize().right, mix->getViewSize().left, 0.5);
    EXPECT_NEAR(keyIn->getViewSize().right, sideChain->getViewSize().left, 0.5);
    // With feature mask 0xE2 and editor flags 0 the bar makes neither a learn button nor a scale
    // menu.
    EXPECT_EQ(bar->midiLearnButton(), nullptr);
    EXPECT_EQ(bar->scaleMenu(), nullptr);
    // The product's controls are ordinary parameter controls.
    mix->setValueNormalized(0.7f);
    editor.valueChanged(mix);
    EXPECT_FLOAT_EQ(effect.getParameter(2), 0.7f);
    editor.close();
}

TEST(Toolbar, ContentFollowsTheBankCountAndCompactMode) {
    struct Case {
        int32_t banks;
        uint32_t editorFlags;
        bool bankControls;
        int32_t bankButtons;
        int32_t spacers;
    };
    // One bank gives no bank controls and a single spacer. Four banks give all four bank controls
    // and five spacers. Six banks still give only four buttons. The 0x10 editor flag keeps the
    // controls but leaves two spacers.
    const Case cases[] = {
        {1, 0, false, 0, 1},
        {4, 0, true, 4, 5},
        {6, 0, true, 4, 5},
        {4, 0x10, true, 4, 2},
    };
    for (const Case& c : cases) {
        CountedBanks effect(c.banks);
        effect.features = 0x80;
        RecordingEditorHost host(&effect);
        ToolbarEditor editor(&effect, 600, c.editorFlags);
        editor.setHost(&host);
        ASSERT_TRUE(editor.openWith({}));
        CTQPluginToolbarContainer* bar = editor.bar();
        EXPECT_EQ(bar->bankButtons() != nullptr, c.bankControls) << c.banks;
        EXPECT_EQ(bar->copyButton() != nullptr, c.bankControls);
        EXPECT_EQ(bar->pasteButton() != nullptr, c.bankControls);
        EXPECT_EQ(bar->resetButton() != nullptr, c.bankControls);
        if (bar->bankButtons() != nullptr) {
            EXPECT_EQ(bar->bankButtons()->bankCount(), c.bankButtons);
        }
        int32_t spacers = 0;
        for (const auto& item : bar->toolbarLayout().items(CTQPluginToolbarLayout::kCentre))
            spacers += item.view == nullptr;
        EXPECT_EQ(spacers, c.spacers) << c.banks << " " << c.editorFlags;
        editor.close();
    }
}

TEST(Toolbar, ActionsReachTheEffect) {
    EditorTestEffect effect;
    effect.features = 0xE2;
    RecordingEditorHost host(&effect);
    ToolbarEditor editor(&effect, 800);
    editor.setHost(&host);
    auto* knob = new CTQToolbarKnob(CPoint(0, 0), &editor, 0, emptyImage(), CColor(13, 133, 181, 255), false);
    ASSERT_TRUE(editor.openWith({knob}));
    CTQPluginToolbarContainer* bar = editor.bar();
    ASSERT_NE(bar->undoButton(), nullptr);

    // A drag, then undo: the value before the drag comes back.
    const float before = effect.getParameter(0);
    const CRect area = knob->getViewSize();
    const CPoint centre = area.getCenter();
    // Drags 40 points up from the knob's centre in frame coordinates. The drag must change
    // parameter 0, or the undo below would prove nothing.
    EditorEvents::drag(editor.getFrame(), centre, CPoint(centre.x, centre.y - 40));
    ASSERT_NE(effect.getParameter(0), before);
    // Undo is a button press forwarded through valueChanged, and it restores the value held before
    // the drag.
    bar->undoButton()->setValue(1.0f);
    editor.valueChanged(bar->undoButton());
    EXPECT_FLOAT_EQ(effect.getParameter(0), before);

    // Bank buttons without a parameter select banks.
    CTQToolbarBankButtons* banks = bar->bankButtons();
    ASSERT_NE(banks, nullptr);
    // The indicator tag marks the strip as not bound to a parameter.
    EXPECT_EQ(banks->getTag(), static_cast<int32_t>(TQEditorHelpers::kTagIndicator));
    host.clear();
    // A normalized 2/3 on the strip selects bank 2. The host records no call, so the selection
    // goes to the effect without a host parameter change.
    banks->setValueNormalized(2.0f / 3.0f);
    editor.valueChanged(banks);
    EXPECT_EQ(effect.getCurrentBank(), 2);
    EXPECT_TRUE(host.calls.empty());

    // Copy from bank C, paste into bank A.
    effect.setParameter(2, 0.9f, true);
    bar->copyButton()->setValue(1.0f);
    editor.valueChanged(bar->copyButton());
    effect.selectBank(0);
    bar->pasteButton()->setValue(1.0f);
    editor.valueChanged(bar->pasteButton());
    EXPECT_FLOAT_EQ(effect.getParameter(2), 0.9f);
    bar->resetButton()->setValue(1.0f);
    editor.valueChanged(bar->resetButton());
    EXPECT_FLOAT_EQ(effect.getParameter(2), 0.25f);
    editor.close();
}

TEST(Toolbar, MidiLearnButtonOnlyWithMidiFlags) {
    EditorTestEffect effect;
    // With this mask the bar makes a learn button but no all-notes-off button.
    effect.features = 0x200;
    RecordingEditorHost host(&effect);
    ToolbarEditor editor(&effect, 600);
    editor.setHost(&host);
    ASSERT_TRUE(editor.openWith({}));
    CTQOnOffButton* learn = editor.bar()->midiLearnButton();
    ASSERT_NE(learn, nullptr);
    EXPECT_EQ(editor.bar()->allNotesOffButton(), nullptr);
    // The learn button works as a toggle: value 1 turns learn mode on in the effect, and value 0
    // turns it off.
    learn->setValue(1.0f);
    editor.valueChanged(learn);
    EXPECT_TRUE(effect.isMidiLearn());
    learn->setValue(0.0f);
    editor.valueChanged(learn);
    EXPECT_FALSE(effect.isMidiLearn());
    editor.close();
}

TEST(Toolbar, AllNotesOffAsksTheEffectOnceAClick) {
    EditorTestEffect effect;
    effect.features = CTQPluginToolbarContainer::kFlagMidiFull;
    RecordingEditorHost host(&effect);
    ToolbarEditor editor(&effect, 700);
    editor.setHost(&host);
    ASSERT_TRUE(editor.openWith({}));
    CKickButton* button = editor.bar()->allNotesOffButton();
    ASSERT_NE(button, nullptr);
    // sendAllNotesOff reports a pending request. The repeated call after the click shows that
    // reading it also clears it.
    EXPECT_FALSE(effect.sendAllNotesOff()) << "nothing asked yet";
    CPoint where = button->getViewSize().getCenter();
    // The button's rectangle is in its parent's coordinates, so its centre is converted to frame
    // coordinates before the click.
    button->getParentView()->asViewContainer()->localToFrame(where);
    EditorEvents::click(editor.getFrame(), where);
    EXPECT_TRUE(effect.sendAllNotesOff());
    EXPECT_FALSE(effect.sendAllNotesOff()) << "press and release ask once";
    EXPECT_TRUE(host.calls.empty()) << "no parameter is touched";
    editor.close();
}

// The wide strip needs a toolbar of 280 points; a compact editor always takes the compact one.
TEST(Toolbar, TheBankStripFollowsTheToolbarsWidthAndCompactMode) {
    struct Case {
        double width;
        uint32_t editorFlags;
        int32_t banks;
        double stripWidth; // the strip's image width: 112 wide, 80 compact
    };
    // The 279 and 280 cases sit on either side of the 280-point threshold. The 0x10 flag keeps the
    // narrow strip even at 1024. With two banks the strip is halved: 112 x 2 / 4 = 56.
    const Case cases[] = {
        {279, 0, 4, 80}, {280, 0, 4, 112}, {1024, 0, 4, 112}, {1024, 0x10, 4, 80}, {280, 0, 2, 112},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " flags " << c.editorFlags << " banks " << c.banks);
        CountedBanks effect(c.banks);
        RecordingEditorHost host(&effect);
        ToolbarEditor editor(&effect, c.width, c.editorFlags);
        editor.setHost(&host);
        ASSERT_TRUE(editor.openWith({}));
        CTQToolbarBankButtons* banks = editor.bar()->bankButtons();
        ASSERT_NE(banks, nullptr);
        // The strip width is the image width times min(banks, 4) / 4, so four or more banks take
        // the full image.
        EXPECT_DOUBLE_EQ(banks->getViewSize().getWidth(), c.stripWidth * std::min(c.banks, 4) / 4);
        editor.close();
    }
}

// Every control the bar makes is registered with the editor; those without a parameter offer no
// lock menu.
TEST(Toolbar, RegistersEveryControlAndGivesTheTextSliderTheToolbarLook) {
    EditorTestEffect effect;
    effect.features = CTQPluginToolbarContainer::kFlagMidiFull;
    RecordingEditorHost host(&effect);
    // The scale-menu flag and the full MIDI mask make sure every optional control in the loop
    // below exists.
    ToolbarEditor editor(&effect, 700, CTQPluginToolbarContainer::kEditorScaleMenu);
    editor.setHost(&host);
    ASSERT_TRUE(editor.open(nullptr));
    // Built directly rather than through openWith, with no right-hand controls and 2 as the fourth
    // argument where openWith passes -1.
    editor.buildToolbar(editor.getFrame(), 3, -1, 2, -1, nullptr, nullptr);
    CTQPluginToolbarContainer* bar = editor.bar();
    const auto& registered = bar->controlsToRegister();
    auto isRegistered = [&](CControl* control) {
        return std::find(registered.begin(), registered.end(), control) != registered.end();
    };
    for (CControl* control :
         {static_cast<CControl*>(bar->midiLearnButton()), static_cast<CControl*>(bar->scaleMenu()),
          static_cast<CControl*>(bar->textSlider()), static_cast<CControl*>(bar->bypassButton())}) {
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(isRegistered(control)) << control->getTag();
    }
    // The learn button has no parameter behind it, so it offers no lock context menu; the bypass
    // button does.
    EXPECT_FALSE(bar->midiLearnButton()->isContextMenuEnabled());
    EXPECT_TRUE(bar->bypassButton()->isContextMenuEnabled());
    // Registered, the learn button still keeps its own look in learn mode.
    editor.setMidiLearnMode(true);
    editor.refreshControls();
    EXPECT_EQ(bar->midiLearnButton()->learnLook(), 0);
    EXPECT_NE(bar->bypassButton()->learnLook(), 0);

    auto* slider = bar->textSlider();
    EXPECT_EQ(slider->getFont()->getName(), toolbarFont()->getName());
    EXPECT_EQ(slider->getFont()->getSize(), 14);
    // The wheel increment is 1/300 of the range. wheelStep(false) doubles it, which the message
    // attributes to the square root of zoom 4.
    EXPECT_FLOAT_EQ(slider->getWheelInc(), 1.0f / 300.0f);
    EXPECT_FLOAT_EQ(slider->wheelStep(false), 1.0f / 300.0f * 2.0f) << "times the square root of zoom 4";
    editor.close();
}

namespace {
// Test effect whose manual path, product page and downloads address are each provided only when
// the matching flag is set. These flags decide which entries the information menu gets.
class InfoEffect : public EditorTestEffect {
public:
    bool manual = false, product = false, downloads = false;
    bool getManualPath(char* buffer, int32_t maxLength) override {
        return give(manual, "/tmp/manual.pdf", buffer, maxLength);
    }
    bool getProductPageURL(char* buffer, int32_t maxLength) override {
        return give(product, "https://www.corvane.com/plugins/x", buffer, maxLength);
    }
    bool getDownloadsURL(char* buffer, int32_t maxLength) override {
        return give(downloads, "https://www.corvane.com/downloads/x", buffer, maxLength);
    }

private:
    static bool give(bool has, const char* text, char* buffer, int32_t maxLength) {
        // Returning false tells the bar the item is absent, so its menu entry is left out.
        if (!has) return false;
        snprintf(buffer, static_cast<size_t>(maxLength) + 1, "%s", text);
        return true;
    }
};

// Lists a menu's entry titles, with separators shown as "-", for comparison with the expected
// menus.
std::vector<std::string> titles(COptionMenu* menu) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        out.push_back(menu->getEntry(i)->isSeparator() ? "-" : menu->getEntry(i)->getTitle().getString());
    return out;
}
} // namespace

TEST(InformationBar, MenuEntriesFollowWhatTheEffectProvides) {
    InfoEffect effect;
    RecordingEditorHost host(&effect);
    {
        // With nothing provided, only the two fixed entries remain in the information menu.
        CTQInformationBar* bar = new CTQInformationBar(CRect(0, 0, 500, 248), &effect, &host);
        EXPECT_EQ(titles(bar->informationMenu()),
                  (std::vector<std::string>{"Legal Info...", "Corvane Website..."}));
        EXPECT_EQ(titles(bar->pluginInfoMenu()), (std::vector<std::string>{"Plugin Info..."}));
        // Given the whole 500 x 248 editor area, the bar takes the bottom 24 points, and its
        // information menu ends 2 points from the right edge.
        EXPECT_EQ(bar->getViewSize(), CRect(0, 224, 500, 248));
        EXPECT_EQ(bar->informationMenu()->getViewSize().right, 498);
        bar->forget();
    }
    effect.manual = effect.product = effect.downloads = true;
    CTQInformationBar* bar = new CTQInformationBar(CRect(0, 0, 500, 248), &effect, &host);
    // Each provided item adds its entry. The manual comes first, followed by a separator.
    EXPECT_EQ(titles(bar->informationMenu()),
              (std::vector<std::string>{"Open Manual...", "-", "Product Info...", "Download Updates...",
                                        "Legal Info...", "Corvane Website..."}));
    // An unknown title is not performed, and perform returns false.
    EXPECT_FALSE(bar->perform("Nonsense"));
    bar->forget();
}

namespace {
// Record of message-box calls, filled in by captureBox through the context pointer given to the
// sink.
struct CapturedBox {
    int calls = 0;
    std::string title, text;
};
void captureBox(void* context, const char* title, const char* text) {
    auto* box = static_cast<CapturedBox*>(context);
    ++box->calls;
    box->title = title;
    box->text = text;
}
// Restores the URL opener and the message sink when the test ends, including after a failed ASSERT
// returns early, so later tests do not inherit this test's hooks.
struct PlatformGuard {
    ~PlatformGuard() {
        setURLOpenerForTesting(nullptr);
        AKSetMessageSink(nullptr, nullptr);
    }
};
} // namespace

// What the user picks from either menu, or the logo, is what opens; nothing else runs.
TEST(InformationBar, EachEntryOpensItsAddressOrShowsItsMessage) {
    TemporaryFolder folder;
    PlatformGuard guard;
    const auto log = folder / "opened";
    const auto opener = folder / "opener";
    // The opener script appends each argument on its own line to the log, so every opening the bar
    // asks for can be read back in order.
    writeTextFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log.string() + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    setURLOpenerForTesting(opener.c_str());
    CapturedBox box;
    AKSetMessageSink(captureBox, &box);
    // Reads and then deletes the log, so each case sees only its own openings. With no log the
    // stream is empty and the result is "".
    auto takeOpened = [&] {
        std::ifstream in(log);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(log);
        return all;
    };

    InfoEffect effect;
    effect.manual = effect.product = effect.downloads = true;
    RecordingEditorHost host(&effect);
    CTQInformationBar* bar = new CTQInformationBar(CRect(0, 0, 500, 248), &effect, &host);
    // An empty boxTitle means no message box is expected, and a null boxText accepts any non-empty
    // text.
    struct Case {
        const char* entry;
        const char* opened; // "" when nothing is opened
        const char* boxTitle;
        const char* boxText; // null: any text
    };
    const Case cases[] = {
        {"Open Manual...", "/tmp/manual.pdf\n", "", ""},
        {"Product Info...", "https://www.corvane.com/plugins/x\n", "", ""},
        {"Download Updates...", "https://www.corvane.com/downloads/x\n", "", ""},
        {"Legal Info...", "", "Legal Info",
         "VST PlugIn (Interface) Technology by Steinberg Media Technologies"},
        {"Corvane Website...", "https://www.corvane.com/\n", "", ""},
        {"Plugin Info...", "", "Plugin Info", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        box = CapturedBox{};
        bool picked = false;
        // Both menus are searched because the plugin info entry is in the second one. Picking sets
        // the menu to the entry's index and forwards it as a change.
        for (COptionMenu* menu : {bar->informationMenu(), bar->pluginInfoMenu()})
            for (int32_t i = 0; i < menu->getNbEntries(); ++i)
                if (menu->getEntry(i)->getTitle() == c.entry) {
                    menu->setValue(static_cast<float>(i));
                    bar->valueChanged(menu);
                    picked = true;
                }
        ASSERT_TRUE(picked);
        EXPECT_EQ(takeOpened(), c.opened);
        EXPECT_EQ(box.calls, c.boxTitle[0] != '\0' ? 1 : 0);
        EXPECT_EQ(box.title, c.boxTitle);
        if (c.boxText != nullptr)
            EXPECT_EQ(box.text, c.boxText);
        else
            EXPECT_FALSE(box.text.empty());
    }
    // The logo opens the vendor's website when pressed, not again when released.
    bar->logo()->setValue(1.0f);
    bar->valueChanged(bar->logo());
    // The release with value 0 must open nothing more, so the log holds a single line.
    bar->logo()->setValue(0.0f);
    bar->valueChanged(bar->logo());
    EXPECT_EQ(takeOpened(), "https://www.corvane.com/\n");
    bar->forget();
}

TEST(InformationBar, IsMadeOnTheFirstRefreshAlongTheBottom) {
    EditorTestEffect effect;
    RecordingEditorHost host(&effect);
    ToolbarEditor editor(&effect, 400);
    editor.setHost(&host);
    ASSERT_TRUE(editor.openWith({}));
    // Once open, the frame is 248 points tall for a 400 x 200 editor, and the information bar sits
    // in its last 24 points.
    EXPECT_EQ(editor.getFrame()->getViewSize(), CRect(0, 0, 400, 248));
    bool found = false;
    // The bar is looked for among the frame's direct children.
    editor.getFrame()->forEachChild([&](CView* view) {
        if (auto* bar = dynamic_cast<CTQInformationBar*>(view)) {
            found = true;
            EXPECT_EQ(bar->getViewSize(), CRect(0, 224, 400, 248));
        }
    });
    EXPECT_TRUE(found);
    editor.close();
}

// The framework's own toolbar and information bar, with nothing of a product in them.
TEST(Toolbar, LooksAsCommitted) {
    CountedBanks effect(4);
    effect.features = 0xE2;
    RecordingEditorHost host(&effect);
    ToolbarEditor editor(&effect, 480);
    editor.setHost(&host);
    ASSERT_TRUE(editor.openWith({}));
    // Bank 1 is selected and the controls are refreshed before drawing, so the image shows a
    // selected bank other than the first.
    effect.selectBank(1);
    editor.refreshControls();
    // Compared against the golden image named "toolbar" in the configured directory.
    expectMatchesGolden(editor.getFrame(), VMC_TOOLBAR_GOLDEN_DIR, "toolbar");
    editor.close();
}
