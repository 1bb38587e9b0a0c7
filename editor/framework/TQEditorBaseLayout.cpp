// The frame's layout: content below the toolbar, the bars, the scale.
#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/framework/TQEditorBase.h"
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/TQUIScale.h"
#include "framework/effect/TQHostInterface.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/cviewcontainer.h"

using namespace VSTGUI;

namespace {
constexpr CCoord kBarHeight = 24;
constexpr uint32_t kFlagApplyStoredScale = 0x08;
} // namespace

void TQEditorBase::placeViewsInContent(CFrame* target) {
    const CCoord top = hasToolbar() ? kBarHeight : 0;
    const CRect frameSize = target->getViewSize();
    content_ = new CViewContainer(CRect(0, top, frameSize.getWidth(), top + frameSize.getHeight()));
    content_->setTransparency(true);
    std::vector<CView*> views;
    target->forEachChild([&](CView* view) { views.push_back(view); });
    // The frame's reference moves with each view to the content container.
    for (CView* view : views) {
        target->removeView(view, false);
        content_->addView(view);
    }
    if (CBitmap* background = target->getBackground()) {
        content_->setBackground(background);
        target->setBackground(nullptr);
        content_->setTransparency(false);
    }
    target->addView(content_);
}

void TQEditorBase::buildToolbar(CFrame* target, int32_t, int32_t, int32_t, int32_t, CView** leftControls,
                                CView** rightControls) {
    if (target == nullptr) return;
    const CCoord width = target->getViewSize().getWidth();
    const CCoord contentHeight = target->getViewSize().getHeight();
    placeViewsInContent(target);
    const CCoord toolbarHeight = hasToolbar() ? kBarHeight : 0;
    const CCoord infoHeight = hasInfoBar() ? kBarHeight : 0;
    target->setSize(width, contentHeight + toolbarHeight + infoHeight);
    if (hasToolbar()) {
        auto* bar = new CViewContainer(CRect(0, 0, width, kBarHeight));
        bar->setBackgroundColor(CColor(0, 0, 0, 255));
        CCoord x = 0;
        for (CView** view = leftControls; view != nullptr && *view != nullptr; ++view) {
            CRect size = (*view)->getViewSize();
            size.moveTo(x, 0);
            (*view)->setViewSize(size);
            (*view)->setMouseableArea(size);
            x += size.getWidth();
            bar->addView(*view);
        }
        x = width;
        for (CView** view = rightControls; view != nullptr && *view != nullptr; ++view) {
            CRect size = (*view)->getViewSize();
            x -= size.getWidth();
            size.moveTo(x, 0);
            (*view)->setViewSize(size);
            (*view)->setMouseableArea(size);
            bar->addView(*view);
        }
        target->addView(bar);
        toolbar_ = bar;
    }
    if (hasInfoBar()) {
        auto* bar = new CViewContainer(
            CRect(0, toolbarHeight + contentHeight, width, toolbarHeight + contentHeight + kBarHeight));
        bar->setBackgroundColor(CColor(0, 0, 0, 255));
        target->addView(bar);
        infoBar_ = bar;
    }
    if ((editorFlags() & kFlagApplyStoredScale) != 0)
        uiScale_ = TQEditorHelpers::scaleFactorForIndex(TQEditorHelpers::storedScaleIndex(effect_));
    if (getScale() != 1.0f) applyScale(true);
    target->registerKeyboardHook(&keyboardHook_);
    refreshControls();
}

void TQEditorBase::applyScale(bool zoom) {
    const double scale = getScale();
    const CCoord width = rect_.getWidth();
    const CCoord height = rect_.getHeight();
    if (host_ != nullptr)
        host_->ResizeEditor(static_cast<int32_t>(std::lround(width * scale)),
                            static_cast<int32_t>(std::lround(height * scale)));
    if (frame == nullptr) return;
    if (zoom) {
        frame->setZoom(scale);
    } else {
        frame->setSize(width * scale, height * scale);
    }
    const CCoord top = hasToolbar() ? kBarHeight : 0;
    const CCoord bottom = height - (hasInfoBar() ? kBarHeight : 0);
    if (content_ != nullptr) content_->setViewSize(CRect(0, top, width, std::max(top, bottom)));
    if (toolbar_ != nullptr) toolbar_->setViewSize(CRect(0, 0, width, kBarHeight));
}

void TQEditorBase::addToolbarControl(CView**, int32_t, int32_t, const char*, bool) {}

void TQEditorBase::addVersionSplash(CViewContainer*, const CRect&, const char*, double, double) {}
