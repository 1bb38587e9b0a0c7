// The frame's layout: content below the toolbar, the bars, the scale.
#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/framework/TQBitmapCache.h"
#include "editor/framework/TQEditorBase.h"
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/TQUIScale.h"
#include "editor/framework/controls/CTQOnOffButton.h"
#include "editor/framework/controls/CTQToolbarBankButtons.h"
#include "editor/framework/controls/CTQToolbarKnob.h"
#include "editor/framework/controls/CTQUIScalingOptionMenu.h"
#include "editor/framework/splash/CTQVersionSplashScreen.h"
#include "editor/framework/toolbar/CTQInformationBar.h"
#include "editor/framework/toolbar/CTQMidiControllerAssignmentOverlay.h"
#include "editor/framework/toolbar/CTQPluginToolbarContainer.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/effect/TQHostInterface.h"
#include "framework/platform/TQPlatform.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/cviewcontainer.h"

using namespace VSTGUI;
using TQEditorHelpers::CTQInformationBar;
using TQEditorHelpers::CTQPluginToolbarContainer;
using TQEditorHelpers::isParameterTag;

// Children are copied into a vector before any is moved, because removing views while forEachChild
// walks the frame's list would change the list it is walking.
void TQEditorBase::placeViewsInContent(CFrame* target) {
    const CCoord top = hasToolbar() ? kBarHeight : 0;
    const CRect frameSize = target->getViewSize();
    // The container keeps the frame's present size but starts below the toolbar: a 500 by 300
    // frame with a toolbar gives a container from kBarHeight down to kBarHeight + 300.
    content_ = new CViewContainer(CRect(0, top, frameSize.getWidth(), top + frameSize.getHeight()));
    content_->setTransparency(true);
    std::vector<CView*> views;
    target->forEachChild([&](CView* view) { views.push_back(view); });
    // The frame's reference moves with each view to the content container.
    for (CView* view : views) {
        target->removeView(view, false);
        content_->addView(view);
        // A splash's page is shown on the frame itself: it moves down with its click area.
        if (auto* splash = dynamic_cast<TQEditorHelpers::CTQVersionSplashScreen*>(view)) {
            // pageRect() is kept in frame coordinates, so it is shifted by the same top offset as
            // the container's contents.
            CRect page = splash->pageRect();
            splash->setPageRect(page.offset(0, top));
        }
    }
    // The background moves to the container, which then draws it and so turns opaque. The frame
    // loses its background so the image is drawn only once, in the content's area.
    if (CBitmap* background = target->getBackground()) {
        content_->setBackground(background);
        target->setBackground(nullptr);
        content_->setTransparency(false);
    }
    // The container is added before the toolbar and overlay, so both of those lie above it.
    target->addView(content_);
}

// buildToolbar needs an effect and builds the whole frame once. It moves the product's views into
// content_, then grows the frame by each bar's height. With both bars, a 500 by 300 frame becomes
// 500 by 300 + 2 × kBarHeight. It then adds the toolbar, the MIDI overlay and the stored scale.
void TQEditorBase::buildToolbar(CFrame* target, int32_t bypassParam, int32_t bankParam,
                                int32_t textSliderParam, int32_t extraButtonParam, CView** leftControls,
                                CView** rightControls) {
    if (target == nullptr) return;
    const CCoord width = target->getViewSize().getWidth();
    const CCoord contentHeight = target->getViewSize().getHeight();
    placeViewsInContent(target);
    const CCoord toolbarHeight = hasToolbar() ? kBarHeight : 0;
    const CCoord infoHeight = hasInfoBar() ? kBarHeight : 0;
    // width and contentHeight were read before the move, so they are the product's own size.
    target->setSize(width, contentHeight + toolbarHeight + infoHeight);
    if (hasToolbar()) {
        auto* bar = new CTQPluginToolbarContainer(this, effect_, width);
        target->addView(bar);
        bar->build(bypassParam, bankParam, textSliderParam, extraButtonParam, leftControls, rightControls);
        // The toolbar already holds these controls, so they are only registered here with no
        // container.
        for (CControl* control : bar->controlsToRegister())
            addControl(nullptr, control);
        // A bank strip with a parameter tag follows its parameter. One without is kept in
        // bankButtons_, and refreshBankButtons drives it from the effect's current bank.
        if (CControl* banks = bar->bankButtons(); banks != nullptr && !isParameterTag(banks->getTag()))
            bankButtons_.push_back(banks);
        toolbar_ = bar;
    }
    // Adding the overlay after the toolbar puts it above the toolbar. It becomes the learn
    // callback only for the extended controls registered so far.
    if ((effect_->getFeatureFlags() & (kTQFeatureMidiMapping | kTQFeatureGenerator)) != 0) {
        auto* overlay =
            new TQEditorHelpers::TQVectorStyleHelpers::CTQMidiControllerAssignmentOverlay(effect_);
        if (auto* bar = dynamic_cast<CTQPluginToolbarContainer*>(toolbar_))
            overlay->keepClearOf(bar->midiLearnButton());
        target->addView(overlay);
        overlay_ = overlay;
        overlayView_ = overlay;
        for (ControlEntry& entry : controls_)
            if (auto* extended = dynamic_cast<TQEditorHelpers::CTQExtendedControl*>(entry.control))
                extended->setLearnCallback(overlay);
    }
    // With a scale menu, the stored index is selected through the menu. Otherwise its factor goes
    // straight into uiScale_.
    if ((editorFlags() & kFlagApplyStoredScale) != 0) {
        auto* bar = dynamic_cast<CTQPluginToolbarContainer*>(toolbar_);
        const int32_t index = TQEditorHelpers::storedScaleIndex(effect_);
        if (bar != nullptr && bar->scaleMenu() != nullptr)
            bar->scaleMenu()->selectScale(index);
        else
            uiScale_ = TQEditorHelpers::scaleFactorForIndex(index);
    }
    // Bitmaps are prepared for the editor scale times the frame's backing factor, e.g. 1.5 × 2 =
    // 3.
    TQEditorHelpers::prepareBitmapsForScale(static_cast<double>(getScale()) * target->getScaleFactor());
    // Scale 1 needs no work, so applyScale runs only for other scales, and then as a zoom.
    if (getScale() != 1.0f) applyScale(true);
    target->registerKeyboardHook(&keyboardHook_);
    // One refresh runs at once instead of waiting for the first idle tick.
    refreshControls();
}

// This runs on every refreshControls call but builds the bar only once, and only when the frame
// exists. It keeps the frame's origin and takes rect_'s width and height.
void TQEditorBase::buildInformationBar() {
    if (!hasInfoBar() || infoBar_ != nullptr || frame == nullptr) return;
    CRect size = frame->getViewSize();
    size.setWidth(rect_.getWidth());
    size.setHeight(rect_.getHeight());
    auto* bar = new CTQInformationBar(size, effect_, host_);
    frame->addView(bar);
    infoBar_ = bar;
    // A new view goes on top, so the overlay is moved back to the last place, above the
    // information bar.
    if (overlayView_ != nullptr) frame->changeViewZOrder(overlayView_, frame->getNbViews() - 1);
}

void TQEditorBase::hideOverlay() {
    if (overlay_ != nullptr) overlay_->setTarget(nullptr);
}

void TQEditorBase::refreshOverlay() {
    auto* overlay = dynamic_cast<TQEditorHelpers::TQVectorStyleHelpers::CTQMidiControllerAssignmentOverlay*>(
        overlayView_);
    // An overlay with no target is hidden, so only a shown one is redrawn.
    if (overlay != nullptr && overlay->target() != nullptr) overlay->update();
}

// list must end in a null entry. The new control is written into that entry, and unknown kinds add
// nothing.
void TQEditorBase::addToolbarControl(CView** list, int32_t tag, int32_t kind, const char* bitmapName,
                                     bool bipolar) {
    if (list == nullptr) return;
    CBitmap* bitmap = TQEditorHelpers::getBitmap(bitmapName);
    CControl* control = nullptr;
    if (kind == 0) {
        // The on/off bitmap holds two frames stacked vertically, so a 40 by 60 image gives a 40 by
        // 30 button and hit area.
        const CCoord w = bitmap->getWidth();
        const CCoord h = bitmap->getHeight() / 2;
        control = new TQEditorHelpers::CTQOnOffButton(CRect(0, 0, w, h), this, tag, bitmap, 2);
        static_cast<TQEditorHelpers::CTQOnOffButton*>(control)->setHitArea(CRect(0, 0, w, h));
    } else if (kind == 1) {
        control = new TQEditorHelpers::CTQToolbarKnob(CPoint(0, 0), this, tag, bitmap,
                                                      CColor(13, 133, 181, 255), bipolar);
    }
    // This releases the reference getBitmap gave, on every path, including unknown kinds.
    bitmap->forget();
    if (control == nullptr) return;
    // The loop walks to the terminating null and puts the control in that slot.
    CView** end = list;
    while (*end != nullptr)
        ++end;
    *end = control;
}

void TQEditorBase::addVersionSplash(CViewContainer* container, const CRect& clickArea, const char* imageName,
                                    double pageY, double textX) {
    if (container == nullptr) return;
    CBitmap* image = TQEditorHelpers::getBitmap(imageName);
    const CCoord imageWidth = image->getWidth();
    const CCoord imageHeight = image->getHeight();
    const CCoord containerWidth = container->getViewSize().getWidth();
    const CCoord containerHeight = container->getViewSize().getHeight();
    // With a toolbar the page may reach up over it, by at most its height.
    CCoord up = 0;
    if (hasToolbar()) {
        // d is half the height the container has to spare. Clamping it to between -24 and -12
        // works like this: container 300 and image 260 give d = 20, so up = -12; image 336 gives
        // -18, which stays; image 400 gives -50, so up = -24.
        const CCoord d = (containerHeight - imageHeight) / 2;
        up = d > -12 ? -12 : d >= -24 ? d : -24;
    }
    // The page is centred and floored, e.g. container 501 and image 200 give left = floor(150.5) =
    // 150.
    const CCoord left = std::floor((containerWidth - imageWidth) / 2);
    const CRect pageRect(left, pageY + up, left + imageWidth, pageY + up + imageHeight);
    auto* page = new TQEditorHelpers::CTQVersionSplashScreenView(pageRect, image);
    image->forget();
    // Tag -1 makes refreshControls skip the splash.
    auto* splash = new TQEditorHelpers::CTQVersionSplashScreen(clickArea, this, -1, page);
    page->setSplash(splash);
    // Without an effect the version shown is 0.0.0.
    const TQVersion version = effect_ != nullptr ? effect_->getVersion() : TQVersion{0, 0, 0};
    splash->setVersionText(versionText(version).c_str());
    // The text sits 17 right of textX and 25 above the image's bottom.
    splash->setFont(kNormalFontSmall, 10, CPoint(textX + 17, imageHeight - 25));
    splash->setTextColour(CColor(0, 0, 0, 255));
    container->addView(splash);
}

// applyScale tells the host the scaled size, rounded: 500 by 300 at 1.25 gives 625 by 375. It then
// zooms or resizes the frame and resets the bars' rectangles in unscaled coordinates.
void TQEditorBase::applyScale(bool zoom) {
    const double scale = getScale();
    const CCoord width = rect_.getWidth();
    const CCoord height = rect_.getHeight();
    if (host_ != nullptr)
        host_->ResizeEditor(static_cast<int32_t>(std::lround(width * scale)),
                            static_cast<int32_t>(std::lround(height * scale)));
    if (frame == nullptr) return;
    // Images drawn at this scale are reduced once, not on every draw.
    TQEditorHelpers::prepareBitmapsForScale(scale * frame->getScaleFactor());
    if (zoom) {
        frame->setZoom(scale);
    } else {
        frame->setSize(width * scale, height * scale);
    }
    const CCoord top = hasToolbar() ? kBarHeight : 0;
    const CCoord bottom = height - (hasInfoBar() ? kBarHeight : 0);
    // Taking the max keeps the content rectangle from inverting when rect_ is shorter than both
    // bars together.
    if (content_ != nullptr) content_->setViewSize(CRect(0, top, width, std::max(top, bottom)));
    if (toolbar_ != nullptr) toolbar_->setViewSize(CRect(0, 0, width, kBarHeight));
    refreshOverlay();
}
