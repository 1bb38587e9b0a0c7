/*
 * Builds and runs the black strip along the top of the editor. The constructor only sets up an
 * empty container. build() then creates the standard controls that the effect's feature flags and
 * the editor flags ask for and hands each to the shared layout object in a left, centre or right
 * group. It also collects the controls the editor must register. The layout object computes
 * positions whenever the auto-layout base calls layout(), and handleAction() turns presses on the
 * toolbar's own buttons into effect calls.
 */
#include "editor/framework/toolbar/CTQPluginToolbarContainer.h"

#include <algorithm>

#include "editor/framework/TQBitmapCache.h"
#include "editor/framework/TQBitmapTransforms.h"
#include "editor/framework/TQEditorBase.h"
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/TQFonts.h"
#include "editor/framework/artwork/TQEmbeddedImages.h"
#include "editor/framework/controls/CTQOnOffButton.h"
#include "editor/framework/controls/CTQToolbarBankButtons.h"
#include "editor/framework/controls/CTQToolbarTextSlider.h"
#include "editor/framework/controls/CTQUIScalingOptionMenu.h"
#include "framework/effect/TQEffectInterface.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/controls/cbuttons.h"

using namespace VSTGUI;

namespace TQEditorHelpers {
namespace {
// No more than this many bank buttons are shown, and the bank strip image is scaled against this
// count.
constexpr int32_t kMaxBankButtons = 4;
// Below this width the wide bank strip does not fit.
constexpr double kWideBankStripMinWidth = 280;
// Each wheel step moves the text slider by 1/300 of its range.
constexpr float kTextSliderWheelInc = 1.0f / 300.0f;
// Tints applied to copies of the bypass image for its learn looks.
const CColor kLearnGreen(0, 255, 0, 128), kLearnBlue(0, 96, 255, 128), kLearnGrey(128, 128, 128, 128);
} // namespace

CBitmap* builtInImage(const char* name) {
    const TQEmbeddedImage* image = findEmbeddedImage(name);
    return image != nullptr ? getBitmap(TQBitmapSource::memory(image->bytes, image->size, 2)) : nullptr;
}

CTQPluginToolbarContainer::CTQPluginToolbarContainer(TQEditorBase* editor, TQEffectInterface* effect,
                                                     double width)
    : CAutoLayoutContainerView(CRect(0, 0, width, kHeight)), editor_(editor), effect_(effect),
      layout_(std::make_shared<CTQPluginToolbarLayout>()) {
    setBackgroundColor(CColor(0, 0, 0, 255));
    // Follows the left, right and top edges, so it stretches with the frame width and stays at the
    // top.
    setAutosizeFlags(kAutosizeLeft | kAutosizeRight | kAutosizeTop);
}

CKickButton* CTQPluginToolbarContainer::makeKickButton(const char* image) {
    CBitmap* bitmap = builtInImage(image);
    // Every kick button made here reports to the editor under kTagIndicator, so handleAction()
    // tells them apart by pointer, not by tag. Without an image the button is 24 by 24.
    const double width = bitmap != nullptr && bitmap->getWidth() > 0 ? bitmap->getWidth() : kHeight;
    const double height = bitmap != nullptr && bitmap->getHeight() > 0 ? bitmap->getHeight() / 2 : kHeight;
    auto* button =
        new CKickButton(CRect(0, 0, width, height), editor_, static_cast<int32_t>(kTagIndicator), bitmap);
    if (bitmap != nullptr) bitmap->forget();
    return button;
}

void CTQPluginToolbarContainer::addToolbarView(int32_t group, CView* view, bool registered,
                                               int32_t position) {
    if (view == nullptr) return;
    // Only controls are recorded for registration; a plain view passed with registered set is just
    // placed.
    if (registered)
        if (auto* control = dynamic_cast<CControl*>(view)) registered_.push_back(control);
    layout_->addView(group, view, position);
    // addView() triggers a relayout through the base, so the layout object must know the view
    // first.
    addView(view);
}

void CTQPluginToolbarContainer::addSpacer(double width, int32_t position) {
    layout_->addSpacer(width, position);
    // A spacer adds no child, so relayout has to be asked for explicitly.
    relayout();
}

void CTQPluginToolbarContainer::layout() {
    layout_->layout(getViewSize().getWidth());
}

void CTQPluginToolbarContainer::build(int32_t bypassParam, int32_t bankParam, int32_t textSliderParam,
                                      int32_t extraButtonParam, CView** leftControls, CView** rightControls) {
    const uint32_t flags = effect_->getFeatureFlags();
    const uint32_t editorFlags = editor_->editorFlags();
    const bool compact = (editorFlags & kEditorCompact) != 0;
    const int32_t banks = effect_->getNumBanks();
    using Layout = CTQPluginToolbarLayout;

    // Bypass needs both a parameter and the absence of the no-bypass flag. Its hit area spans the
    // full bar height.
    if (bypassParam >= 0 && (flags & kFlagNoBypassButton) == 0) {
        CBitmap* image = builtInImage("BypassButton");
        const double w = image != nullptr && image->getWidth() > 0 ? image->getWidth() : kHeight;
        bypass_ = new CTQOnOffButton(CRect(0, 0, w, kHeight), editor_, bypassParam, image, 2);
        bypass_->setHitArea(CRect(0, 0, w, kHeight));
        if (image != nullptr) {
            CBitmap* green = tintedCopy(image, kLearnGreen);
            CBitmap* blue = tintedCopy(image, kLearnBlue);
            CBitmap* grey = tintedCopy(image, kLearnGrey);
            bypass_->setLearnBitmaps(green, blue, grey);
            // The local references to the tinted copies and to the source image are released once
            // they are handed to the button.
            for (CBitmap* look : {green, blue, grey})
                if (look != nullptr) look->forget();
            image->forget();
        }
        addToolbarView(Layout::kLeft, bypass_, true, 0);
    }
    if ((editorFlags & kEditorScaleMenu) != 0) {
        scaleMenu_ =
            new TQVectorStyleHelpers::CTQUIScalingOptionMenu(CPoint(0, 0), editor_, effect_, editor_);
        addToolbarView(Layout::kLeft, scaleMenu_, true);
    }
    addSpacer(24);
    if ((flags & kFlagUndo) != 0) {
        undo_ = makeKickButton("UndoButton");
        redo_ = makeKickButton("RedoButton");
        addToolbarView(Layout::kCentre, undo_, false);
        addToolbarView(Layout::kCentre, redo_, false);
    }
    if (banks > 1) {
        addSpacer(compact ? 12 : 24);
        // The compact strip is used in compact mode or when the toolbar is narrower than 280
        // points at build time.
        const char* strip = compact || getViewSize().getWidth() < kWideBankStripMinWidth
                                ? "BankButtonsCompact"
                                : "BankButtons";
        CBitmap* image = builtInImage(strip);
        const int32_t shown = std::min(banks, kMaxBankButtons);
        // The strip width scales with the shown count: a 200-point image and 3 banks give 150;
        // without an image, 3 banks take 72.
        const double w = image != nullptr && image->getWidth() > 0
                             ? image->getWidth() * shown / kMaxBankButtons
                             : 24.0 * shown;
        const double h = image != nullptr && image->getHeight() > 0 ? image->getHeight() / 2 : kHeight;
        // A negative bankParam gives kTagNoParameter, and handleAction() then selects banks itself
        // from the strip's normalized value.
        banks_ = new CTQToolbarBankButtons(CRect(0, 0, w, h), editor_,
                                           bankParam >= 0 ? bankParam : kTagNoParameter, image, shown);
        if (image != nullptr) image->forget();
        // Without a parameter there is nothing to lock.
        banks_->setContextMenuEnabled(isParameterTag(banks_->getTag()));
        addToolbarView(Layout::kCentre, banks_, true);
        if (!compact) addSpacer(24);
        copy_ = makeKickButton(compact ? "CopyButtonCompact" : "CopyButton");
        addToolbarView(Layout::kCentre, copy_, false);
        if (!compact) addSpacer(12);
        paste_ = makeKickButton(compact ? "PasteButtonCompact" : "PasteButton");
        addToolbarView(Layout::kCentre, paste_, false);
        if (!compact) addSpacer(24);
        reset_ = makeKickButton(compact ? "ResetButtonCompact" : "ResetButton");
        addToolbarView(Layout::kCentre, reset_, false);
    }
    // MIDI learn appears with either flag. The generator flag also adds all-notes-off and the
    // optional slider and extra button.
    if ((flags & (kFlagMidiLearn | kFlagMidiFull)) != 0) {
        CBitmap* image = builtInImage("MidiLearnButton");
        const double w = image != nullptr && image->getWidth() > 0 ? image->getWidth() : kHeight;
        midiLearn_ = new CTQOnOffButton(CRect(0, 0, w, kHeight), editor_, static_cast<int32_t>(kTagIndicator),
                                        image, 2);
        if (image != nullptr) image->forget();
        midiLearn_->setContextMenuEnabled(false);
        addToolbarView(Layout::kRight, midiLearn_, true);
    }
    if ((flags & kFlagMidiFull) != 0) {
        allNotesOff_ = makeKickButton("AllNotesOffButton");
        addToolbarView(Layout::kRight, allNotesOff_, false);
        if (textSliderParam >= 0) {
            textSlider_ = new TQVectorStyleHelpers::CTQToolbarTextSlider(
                CRect(0, 0, 66, kHeight), editor_, textSliderParam, CColor(14, 150, 204, 255));
            textSlider_->setFont(toolbarFont());
            textSlider_->setWheelInc(kTextSliderWheelInc);
            addToolbarView(Layout::kRight, textSlider_, true);
        }
        if (extraButtonParam >= 0) {
            CBitmap* image = builtInImage("ExtraButton");
            const double w = image != nullptr && image->getWidth() > 0 ? image->getWidth() : kHeight;
            extra_ = new CTQOnOffButton(CRect(0, 0, w, kHeight), editor_, extraButtonParam, image, 2);
            if (image != nullptr) image->forget();
            addToolbarView(Layout::kRight, extra_, true);
        }
    }
    // Each list is walked up to its first null entry, and a null list adds nothing. These views
    // follow the standard controls in their groups.
    for (CView** view = leftControls; view != nullptr && *view != nullptr; ++view)
        addToolbarView(Layout::kLeft, *view, true);
    for (CView** view = rightControls; view != nullptr && *view != nullptr; ++view)
        addToolbarView(Layout::kRight, *view, true);
    relayout();
}

bool CTQPluginToolbarContainer::handleAction(CControl* control) {
    // Only controls that sit directly in this toolbar are considered.
    if (control == nullptr || control->getParentView() != this) return false;
    // Kick buttons report both press and release, and actions fire only on the change above 0.5.
    const bool pressed = control->getValue() > 0.5f;
    if (control == undo_) {
        if (pressed) effect_->undo();
    } else if (control == redo_) {
        if (pressed) effect_->redo();
    } else if (control == copy_) {
        if (pressed) effect_->copyBankToBuffer();
    } else if (control == paste_) {
        if (pressed) effect_->pasteBufferToBank();
    } else if (control == reset_) {
        if (pressed) effect_->resetBankToDefaults();
    } else if (control == banks_ && !isParameterTag(control->getTag())) {
        // This branch is reached only when the strip has no parameter tag. With a tag, the strip
        // falls through to false and is treated as an ordinary parameter control.
        const int32_t count = effect_->getNumBanks();
        // The normalized value maps onto bank indices: 4 banks and 0.5 give (int)(3 * 0.5) = 1.
        if (count > 1)
            effect_->selectBank(
                static_cast<int32_t>(static_cast<float>(count - 1) * control->getValueNormalized()));
    } else if (control == midiLearn_) {
        const bool on = control->getValue() != 0.0f;
        effect_->setMidiLearn(on);
        // The value is forced to exactly 0 or 1 before the editor's learn mode follows it.
        control->setValue(on ? 1.0f : 0.0f);
        editor_->setMidiLearnMode(on);
    } else if (control == allNotesOff_) {
        if (pressed) effect_->allNotesOff();
    } else if (scaleMenu_ != nullptr && control == scaleMenu_) {
        // The menu handles its own selection.
    } else {
        return false;
    }
    return true;
}

} // namespace TQEditorHelpers
