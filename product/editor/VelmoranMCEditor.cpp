/*
 * Builds the editor's panel on the background image: three tables of panel specs, the channel
 * table once for each of two channels, an about page, and a toolbar with three image controls and
 * an oversampling menu. Parameters 1 to 12 belong to channel 0 and 13 to 24 to channel 1. Unless
 * the effect has exactly two input channels, the channel-1 controls are dimmed at their defaults,
 * and below two channels the mode control is dimmed too. In mode step 1, indicators of both
 * channels show channel 0's values. Editing the VU reference also stores it as a product
 * preference.
 */
#include "product/editor/VelmoranMCEditor.h"

#include <cmath>

#include "editor/framework/TQBitmapCache.h"
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/TQFonts.h"
#include "editor/framework/controls/CTQAnimSlider.h"
#include "editor/framework/controls/CTQExtendedMovieBitmap.h"
#include "editor/framework/controls/CTQToolbarOptionMenu.h"
#include "editor/framework/splash/CTQVersionSplashScreen.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/effect/TQEffectPreferences.h"
#include "framework/platform/TQPlatform.h"
#include "product/editor/CTQSlowAnimKnob.h"
#include "product/editor/VelmoranMCPanelControls.h"
#include "product/effect/VelmoranMCParameterTable.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/controls/ctextlabel.h"

using namespace VSTGUI;
using namespace TQEditorHelpers;
using namespace VelmoranMC::Panel;

namespace {
// Parameters per channel block, so index 13 is channel 1's counterpart of index 1.
constexpr int32_t kChannelParameters = 12;
// Offset within a channel block, so 13 + 11 = 24 is the one channel-1 parameter that
// parameterToControl never dims.
constexpr int32_t kMeterSelectOffset = 11;

// Returns 0 for indices 1 to 12, 1 for 13 to 24, and -1 for anything else, including 0 and 25.
int32_t channelOf(int32_t index) {
    return index >= 1 && index <= 12 ? 0 : index >= 13 && index <= 24 ? 1 : -1;
}

// Builds the dim colour from the four kDimTint components in red, green, blue, alpha order.
CColor dimTint() {
    return CColor(VelmoranMCEditor::kDimTint[0], VelmoranMCEditor::kDimTint[1], VelmoranMCEditor::kDimTint[2],
                  VelmoranMCEditor::kDimTint[3]);
}
// The Oversampling setting in the toolbar, in the style of the editor-size menu: the factor as its
// title, the three settings on a click.
CControl* makeOversamplingMenu(IControlListener* listener) {
    using TQVectorStyleHelpers::CTQToolbarOptionMenu;
    // Tagged with kOversampling, so a choice in the menu reaches the listener as that parameter.
    auto* menu = new CTQToolbarOptionMenu(CRect(0, 0, 40, 24), listener, VelmoranMC::kOversampling);
    menu->setBackColor(CColor(0, 0, 0, 255));
    menu->setFontColor(CColor(14, 150, 204, 255));
    menu->setFont(toolbarFont());
    for (const char* title : VelmoranMC::kOversamplingTexts)
        menu->addEntry(title);
    // The menu shows no title until an entry is current; the editor sets the value only when it
    // differs from 0.
    menu->setValue(0.0f);
    return menu;
}
} // namespace

VelmoranMCEditor::VelmoranMCEditor(TQEffectInterface* effect) : VelmoranMC::TQEditor(effect) {
    loadBackground("Background.png");
}

// Maps a channel-1 index to its channel-0 counterpart and leaves channel-0 indices unchanged: 17
// gives 1 + 16 % 12 = 5, 5 gives 5, and indices outside 1 to 24 give -1.
int32_t VelmoranMCEditor::channelOneTwin(int32_t index) {
    if (channelOf(index) < 0) return -1;
    return 1 + (index - 1) % kChannelParameters;
}

// Sizes the frame from the background image, so that image must already be loaded, as the
// constructor does.
bool VelmoranMCEditor::open(void* parentView) {
    if (!TQEditorBase::open(parentView)) return false;
    const CBitmap* background = backgroundBitmap();
    if (!openFrame(parentView, CRect(0, 0, background->getWidth(), background->getHeight()))) return false;
    getFrame()->setBackground(backgroundBitmap());
    addCentreTop();
    // The same spec table is used for both halves, and the channel argument picks which half is
    // built.
    addChannelHalf(0);
    addChannelHalf(1);
    addCentreBottom();
    addAboutPage();

    CView* extras[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    addToolbarControl(extras, 26, 1, "Mix.png", false);
    addToolbarControl(extras, 27, 1, "SideChain.png", false);
    addToolbarControl(extras, 29, 0, "keyInToolbar.png", false);
    extras[3] = makeOversamplingMenu(this);
    buildToolbar(getFrame(), 0, 28, -1, -1, nullptr, extras);
    return true;
}

CControl* VelmoranMCEditor::place(CControl* control) {
    addControl(getFrame(), control);
    return control;
}

void VelmoranMCEditor::addCentreTop() {
    for (const PanelControlSpec& row : centreTopControls())
        place(makePanelControl(row, this, 0));
}

void VelmoranMCEditor::addChannelHalf(int32_t channel) {
    for (const PanelControlSpec& row : channelControls())
        place(makePanelControl(row, this, channel));
}

void VelmoranMCEditor::addCentreBottom() {
    for (const PanelControlSpec& row : centreBottomControls())
        place(makePanelControl(row, this, 0));
}

// Centres the about image on the background and truncates half-pixel offsets: a 700-wide
// background and a 465-wide image give a left edge of 117.
void VelmoranMCEditor::addAboutPage() {
    CBitmap* image = getBitmap("About.png");
    const CBitmap* background = backgroundBitmap();
    const CCoord width = image->getWidth();
    const CCoord height = image->getHeight();
    const CCoord left = std::trunc((background->getWidth() - width) / 2);
    const CCoord top = std::trunc((background->getHeight() - height) / 2);
    auto* page = new CTQSplashScreenContainerView(CRect(left, top, left + width, top + height), image);
    image->forget();
    auto* splash = new CTQSplashScreenContainer(CRect(280, 0, 744, 244), this, -1, page);

    const std::string version = "Version " + versionText(effect_->getVersion());
    auto* label = new CTextLabel(CRect(0, 410, width, 430), version.c_str());
    label->setFont(kNormalFontSmaller);
    label->setFontColor(CColor(255, 255, 255, 255));
    label->setBackColor(CColor(0, 0, 0, 0));
    label->setFrameColor(CColor(0, 0, 0, 0));
    page->addView(label);

    // A text field on the about page bound to kVUReferenceParameter; its edits come back through
    // controlValueToParameter, which also saves them as a preference.
    auto* reference = new CTextEdit(CRect(265, 343, 335, 359), this, kVUReferenceParameter, "");
    reference->setFont(kNormalFontSmaller);
    reference->setFontColor(CColor(255, 255, 255, 255));
    reference->setBackColor(CColor(0, 0, 0, 255));
    reference->setFrameColor(CColor(255, 255, 255, 64));
    addControl(page, reference);
    getFrame()->addView(splash);
}

// Converts the value as the base does; for the VU reference it also writes the result under
// VUReferenceLevel in the product-scope domain, and it skips that write when the domain is empty.
float VelmoranMCEditor::controlValueToParameter(int32_t index, CControl* control) {
    const float value = TQEditorBase::controlValueToParameter(index, control);
    if (index == kVUReferenceParameter) {
        // New instances start at the level in effect, also when the typed text was refused.
        const std::string domain = preferenceDomain(effect_, kTQPreferenceScopeProduct);
        if (!domain.empty()) writeFloatPreference("VUReferenceLevel", domain.c_str(), false, value);
    }
    return value;
}

// Returns true only when it dimmed the control. An active or non-extended control returns false so
// the caller goes on to show the real value. A dimmed control shows the parameter default, flipped
// for an inverted tag: a default of 0.25 shows as 0.75.
bool VelmoranMCEditor::dimUnlessActive(int32_t index, CControl* control, bool active) {
    auto* extended = dynamic_cast<CTQExtendedControl*>(control);
    if (extended == nullptr) return false;
    if (active) {
        extended->undim();
        return false;
    }
    const float value = effect_->getParameterDefault(index);
    showDimmed(control, tagHas(control->getTag(), kTagInverted) ? 1.0f - value : value);
    return true;
}

// Sets the value first and redraws only when it actually changed, then applies the dim tint.
void VelmoranMCEditor::showDimmed(CControl* control, float value) {
    const float before = control->getValueNormalized();
    control->setValueNormalized(value);
    if (control->getValueNormalized() != before) control->invalid();
    // dim redraws the control itself, and only when it was not dimmed with this tint yet.
    dynamic_cast<CTQExtendedControl*>(control)->dim(dimTint());
}

// Channel-1 controls other than index 24 are dimmed at their defaults unless there are exactly two
// input channels. With fewer than two channels the mode control is dimmed at its minimum, shown as
// 1 when its tag is inverted, and it is undimmed otherwise. Every control that is not dimmed falls
// through to the base update.
void VelmoranMCEditor::parameterToControl(int32_t index, CControl* control) {
    const bool extended = dynamic_cast<CTQExtendedControl*>(control) != nullptr;
    const int32_t channels = effect_->getNumInputChannels();
    if (extended && channelOf(index) == 1 && index != 13 + kMeterSelectOffset) {
        if (dimUnlessActive(index, control, channels == 2)) return;
    } else if (extended && index == kModeParameter) {
        if (channels < 2) {
            showDimmed(control, tagHas(control->getTag(), kTagInverted) ? 1.0f : 0.0f);
            return;
        }
        dynamic_cast<CTQExtendedControl*>(control)->undim();
    }
    TQEditorBase::parameterToControl(index, control);
}

// Channel-1 indicators dim the same way channel-1 parameters do, and after that indices outside
// both channels are ignored. In mode step 1 each indicator shows its channel-0 twin, so index 17
// displays parameter 5.
void VelmoranMCEditor::indicatorToControl(int32_t index, CControl* control) {
    if (channelOf(index) == 1 && dynamic_cast<CTQExtendedControl*>(control) != nullptr)
        if (dimUnlessActive(index, control, effect_->getNumInputChannels() == 2)) return;
    if (channelOf(index) < 0) return;
    const bool stereo = effect_->getCurrentStep(kModeParameter) == 1;
    const int32_t shown = stereo ? channelOneTwin(index) : index;
    const float value = effect_->getParameter(shown);
    const float before = control->getValueNormalized();
    // Inverted controls show 1 minus the value, and the control is redrawn only when its displayed
    // value actually changed.
    control->setValueNormalized(tagHas(control->getTag(), kTagInverted) ? 1.0f - value : value);
    if (control->getValueNormalized() != before) control->invalid();
}
