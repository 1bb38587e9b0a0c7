/*
 * Floats a small panel next to the control being learned, showing the parameter name and, when one
 * is assigned, its controller number with a remove button. setTarget() hands off to update(),
 * which fills the labels and resizes the panel. The resize triggers layout() through the
 * auto-layout base, and update() then calls place() to pick a spot in frame coordinates.
 * lastTargetRect_ lets place() skip work while the target stays put, so any change of panel size
 * must clear it first.
 */
#include "editor/framework/toolbar/CTQMidiControllerAssignmentOverlay.h"

#include <algorithm>
#include <cmath>

#include "editor/framework/TQBitmapCache.h"
#include "editor/framework/TQEditorTags.h"
#include "editor/framework/TQFonts.h"
#include "editor/framework/artwork/TQEmbeddedImages.h"
#include "editor/framework/controls/CTQExtendedControl.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/platform/TQPlatform.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/platform/iplatformfont.h"

using namespace VSTGUI;

namespace TQEditorHelpers {
namespace TQVectorStyleHelpers {
namespace {
constexpr double kRowHeight = 24;
constexpr double kTopMargin = 23;    // the toolbar
constexpr double kBottomMargin = 25; // the information bar
const CColor kTextColour(134, 134, 134, 255);

CTextLabel* makeLabel(const CRect& size) {
    auto* label = new CTextLabel(size, "");
    label->setFont(toolbarFont());
    label->setFontColor(kTextColour);
    label->setBackColor(CColor(0, 0, 0, 0));
    label->setFrameColor(CColor(0, 0, 0, 0));
    label->setHoriAlign(kLeftText);
    return label;
}

CBitmap* builtIn(const char* name) {
    const TQEmbeddedImage* image = findEmbeddedImage(name);
    return image != nullptr ? getBitmap(TQBitmapSource::memory(image->bytes, image->size, 2)) : nullptr;
}

double textWidth(CTextLabel* label) {
    if (label->getText().empty()) return 0;
    auto font = label->getFont()->getPlatformFont();
    auto* painter = font != nullptr ? font->getPainter() : nullptr;
    // Without a font painter the width is estimated at 8 points per character, e.g. 40 for "CC:
    // 7". Measured widths are rounded up and padded by 4.
    if (painter == nullptr) return 8.0 * static_cast<double>(label->getText().length());
    return std::ceil(painter->getStringWidth(nullptr, label->getText().getPlatformString(), true)) + 4;
}
} // namespace

CTQMidiControllerAssignmentOverlay::CTQMidiControllerAssignmentOverlay(TQEffectInterface* effect)
    : CAutoLayoutContainerView(CRect(0, 0, 100, 48)), effect_(effect) {
    setBackgroundColor(CColor(56, 56, 56, 255));
    // Starts hidden and appears only once setTarget() is given a parameter control.
    setVisible(false);
    name_ = makeLabel(CRect(0, 0, 100, kRowHeight));
    controller_ = makeLabel(CRect(24, 24, 100, 48));
    CBitmap* image = builtIn("RemoveButton");
    const double side = image != nullptr && image->getHeight() > 0 ? image->getHeight() / 2 : kRowHeight;
    const double width = image != nullptr && image->getWidth() > 0 ? image->getWidth() : kRowHeight;
    remove_ = new CKickButton(CRect(0, 24, width, 24 + side), this, -1, image);
    if (image != nullptr) image->forget();
    remove_->setVisible(false);
    addView(name_);
    addView(controller_);
    addView(remove_);
}

int32_t CTQMidiControllerAssignmentOverlay::targetController() const {
    auto* control = dynamic_cast<CControl*>(target_);
    // Yields -1 for a view that is not a control, a missing effect or a tag that is not a
    // parameter tag; otherwise the effect's answer for the parameter index.
    if (control == nullptr || effect_ == nullptr || !isParameterTag(control->getTag())) return -1;
    return effect_->findControllerForParameter(tagIndex(control->getTag()));
}

void CTQMidiControllerAssignmentOverlay::setTarget(CView* control) {
    // The same target only repositions, and place() itself returns early if the target has not
    // moved.
    if (control != nullptr && control == target_) {
        place();
        return;
    }
    target_ = control;
    update();
    if (target_ != nullptr) setVisible(true);
}

void CTQMidiControllerAssignmentOverlay::update() {
    auto* control = dynamic_cast<CControl*>(target_);
    // A target that is not a parameter control is dropped and the panel hidden, so setTarget()
    // then leaves it hidden.
    if (control == nullptr || effect_ == nullptr || !isParameterTag(control->getTag())) {
        target_ = nullptr;
        setVisible(false);
        return;
    }
    char name[64] = {};
    effect_->getParameterName(tagIndex(control->getTag()), name, 63);
    name_->setText(name);
    const int32_t cc = targetController();
    char text[16] = {};
    // Only values 0..127 produce text; anything else leaves the controller label empty and the
    // panel at one row.
    if (cc >= 0 && cc <= 127) formatText(text, sizeof text, "CC: %d", cc);
    controller_->setText(text);
    const double nameWidth = textWidth(name_);
    const double removeWidth = remove_->getViewSize().getWidth();
    const bool twoRows = text[0] != '\0';
    // Example: name 80, controller 40 and remove button 24 give max(80, 64) = 80, so the panel is
    // 90 wide and 48 tall; with one row it would be 24 tall.
    const double width = twoRows ? std::max(nameWidth, textWidth(controller_) + removeWidth) : nameWidth;
    const double height = twoRows ? 47 : 23;
    CRect size = getViewSize();
    setViewSize(CRect(size.left, size.top, size.left + width + 10, size.top + height + 1));
    // Cleared so that place() recomputes even when the target has not moved, since the panel's
    // size may have changed.
    lastTargetRect_ = CRect();
    place();
}

void CTQMidiControllerAssignmentOverlay::layout() {
    const double nameWidth = textWidth(name_);
    name_->setViewSize(CRect(5, 0, 5 + nameWidth, 23));
    // The rows are 23 points apart. The controller label sits right of the remove button, and in
    // one-row mode it collapses to zero width.
    const bool twoRows = !controller_->getText().empty();
    remove_->setVisible(twoRows);
    if (twoRows) {
        CRect removeSize = remove_->getViewSize();
        removeSize.moveTo(0, 23);
        remove_->setViewSize(removeSize);
        remove_->setMouseableArea(removeSize);
        controller_->setViewSize(CRect(removeSize.right, 23, removeSize.right + textWidth(controller_), 47));
    } else {
        controller_->setViewSize(CRect(0, 23, 0, 47));
    }
}

void CTQMidiControllerAssignmentOverlay::keepClearOf(CView* view) {
    if (view != nullptr) keepClear_.push_back(view);
}

void CTQMidiControllerAssignmentOverlay::place() {
    CFrame* frame = getFrame();
    if (target_ == nullptr || frame == nullptr) return;
    CRect target = target_->getViewSize();
    CPoint origin = target.getTopLeft();
    // The target is compared in frame coordinates, the same space as the candidates and the kept
    // views.
    target_->localToFrame(origin);
    target.moveTo(origin);
    if (target == lastTargetRect_) return;
    lastTargetRect_ = target;

    // The frame's size is in pixels at its zoom; views are placed in points.
    CRect frameRect = frame->getViewSize();
    frame->getTransform().inverse().transform(frameRect);
    const double w = getViewSize().getWidth();
    const double h = getViewSize().getHeight();
    // Tried in order: right, left, below and above, then the same sides aligned to the opposite
    // edge, each with a 2-point gap.
    const CPoint candidates[] = {
        {target.right + 2, target.top},        {target.left - w - 2, target.top},
        {target.left, target.bottom + 2},      {target.left, target.top - h - 2},
        {target.right + 2, target.bottom - h}, {target.left - w - 2, target.bottom - h},
        {target.right - w, target.bottom + 2}, {target.right - w, target.top - h - 2},
    };
    // A spot must lie inside the frame, below the 23-point toolbar and above the 25-point
    // information bar, and overlap none of the kept views.
    auto fits = [&](const CRect& r) {
        if (r.left < frameRect.left || r.right > frameRect.right || r.top < frameRect.top + kTopMargin ||
            r.bottom > frameRect.bottom - kBottomMargin)
            return false;
        for (CView* view : keepClear_) {
            CRect other = view->getViewSize();
            CPoint o = other.getTopLeft();
            view->localToFrame(o);
            other.moveTo(o);
            if (other.rectOverlap(r)) return false;
        }
        return true;
    };
    CRect chosen;
    for (const CPoint& at : candidates) {
        chosen = CRect(at.x, at.y, at.x + w, at.y + h);
        if (fits(chosen)) break;
    }
    // If no candidate fits, the last one tried (above, right-aligned) is used anyway.
    setViewSize(chosen);
    setMouseableArea(chosen);
    // Moving the panel to the end of the parent's child list draws it above its siblings.
    if (auto* parent = getParentView()->asViewContainer())
        parent->changeViewZOrder(this, parent->getNbViews() - 1);
    invalid();
}

void CTQMidiControllerAssignmentOverlay::valueChanged(CControl* control) {
    if (control != remove_ || control->getValue() < 0.5f) return;
    const int32_t cc = targetController();
    // Only a real assignment is reset: -1 would reset every controller.
    if (cc >= 0 && cc <= 127) effect_->resetControllerMap(cc);
    if (auto* extended = dynamic_cast<CTQExtendedControl*>(target_)) extended->forgetController();
    // target_ is cleared first so that setTarget() skips its same-target shortcut and runs
    // update(), which refreshes the texts and size.
    CView* keep = target_;
    target_ = nullptr;
    setTarget(keep);
}

} // namespace TQVectorStyleHelpers
} // namespace TQEditorHelpers
