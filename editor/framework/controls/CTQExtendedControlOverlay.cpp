// What every extended control draws over itself: highlight marks, lock icon, value label.
#include <algorithm>
#include <cmath>

#include "editor/framework/TQEditorTags.h"
#include "editor/framework/controls/CTQExtendedControl.h"
#include "framework/effect/TQEffectInterface.h"
#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/cgraphicstransform.h"
#include "vstgui/lib/controls/ccontrol.h"

using namespace VSTGUI;

namespace TQEditorHelpers {
namespace {
// Capacity passed to the effect's display calls; the buffer below is one char larger, so the text
// always ends in a zero.
constexpr int32_t kLabelTextLength = 15;
// Height of the value-label box; its vertical placement reserves 15 points instead.
constexpr double kLabelHeight = 14.0;
// Replaces whatever alpha the highlight colour carries, so every mark has the same opacity.
constexpr uint8_t kHighlightAlpha = 192;
} // namespace

void CTQExtendedControl::drawOverlay(CDrawContext* context) {
    CControl* self = control();
    if (context == nullptr || self == nullptr) return;
    // A control without a bitmap still shows its learn look, as a wash of the learn colour.
    if (learnLook_ != kLookNormal && lookBitmap() == nullptr && learnColour_.alpha > 0) {
        context->setFillColor(learnColour_);
        context->drawRect(self->getViewSize(), kDrawFilled);
    }
    drawHighlightMarks(context);
    const bool labelShown = drawValueLabel(context);
    drawLockIcon(context, labelShown);
}

// An L-shaped mark at each corner of the hit area.
void CTQExtendedControl::drawHighlightMarks(CDrawContext* context) {
    // Marks are drawn only when a hit area is set and the highlight state is non-zero.
    if (!hasHitArea_ || highlightState_ == 0) return;
    CRect area = hitArea_;
    // hitArea_ is relative to the control, so it is shifted by the view's top-left into the
    // coordinates used for drawing.
    area.offset(control()->getViewSize().left, control()->getViewSize().top);
    // The inset keeps the one-point lines inside the hit area rather than on its edge.
    area.inset(1, 1);
    CColor colour = highlightColour_;
    colour.alpha = kHighlightAlpha;
    context->setFrameColor(colour);
    context->setLineWidth(1);
    context->setLineStyle(kLineSolid);
    context->setDrawMode(kAliasing);
    // Each corner gets a 4-point horizontal arm and a 5-point vertical arm. For an area
    // (10,10,50,30) the top-left arms run (10,10)-(14,10) and (10,10)-(10,15).
    const double across = 4, down = 5;
    const double l = area.left, t = area.top, r = area.right, b = area.bottom;
    context->drawLine(CPoint(l, t), CPoint(l + across, t));
    context->drawLine(CPoint(l, t), CPoint(l, t + down));
    context->drawLine(CPoint(r, t), CPoint(r - across, t));
    context->drawLine(CPoint(r, t), CPoint(r, t + down));
    context->drawLine(CPoint(l, b), CPoint(l + across, b));
    context->drawLine(CPoint(l, b), CPoint(l, b - down));
    context->drawLine(CPoint(r, b), CPoint(r - across, b));
    context->drawLine(CPoint(r, b), CPoint(r, b - down));
}

void CTQExtendedControl::drawLockIcon(CDrawContext* context, bool labelShown) {
    // A shown label takes precedence; a missing icon or an unlocked control also draws nothing.
    if (labelShown || lockIcon_ == nullptr || !isLocked()) return;
    const CRect bounds = control()->getViewSize();
    const double iconWidth = lockIcon_->getWidth(), iconHeight = lockIcon_->getHeight();
    // Guards the divisions below against an empty icon.
    if (iconWidth <= 0 || iconHeight <= 0) return;
    // The icon only ever shrinks. For a 20x20 icon in a 40x10 view, scale = min(1, 2, 0.5) = 0.5,
    // giving 10x10.
    const double scale = std::min({1.0, bounds.getWidth() / iconWidth, bounds.getHeight() / iconHeight});
    const double width = iconWidth * scale, height = iconHeight * scale;
    // Centred horizontally and rounded to a whole point.
    const double left = bounds.left + std::floor((bounds.getWidth() - width) / 2 + 0.5);
    // With value labels enabled, the icon takes the label's vertical factor. For a 41-high view, a
    // 10-high icon and factor 0.5: top = floor(30*0.5+0.5) = 15.
    const double top = valueLabelEnabled_
                           ? bounds.top + std::floor((bounds.getHeight() - 1 - height) *
                                                         static_cast<double>(valueLabelVerticalFactor_) +
                                                     0.5)
                           : bounds.top + std::floor((bounds.getHeight() - height) / 2 + 0.5);
    if (scale >= 1.0) {
        context->drawBitmap(lockIcon_, CRect(left, top, left + width, top + height));
        return;
    }
    // Smaller than the icon: draw it scaled about its top-left corner.
    CGraphicsTransform transform;
    // Scales about (left, top), so that corner stays fixed while the full-size rectangle below
    // shrinks to width x height.
    transform.translate(-left, -top).scale(scale, scale).translate(left, top);
    // The scoped transform applies only to drawing done while `scaled` is alive.
    CDrawContext::Transform scaled(*context, transform);
    context->drawBitmap(lockIcon_, CRect(left, top, left + iconWidth, top + iconHeight));
}

// Returns empty without an effect or for a non-parameter control. Stepped parameters are snapped
// to their nearest step by the valueToStep/stepToValue round trip. If the text for this value
// fails or comes back empty, the effect's current display text is used instead.
std::string CTQExtendedControl::displayTextForValue(float controlValue) {
    TQEffectInterface* fx = effect();
    if (fx == nullptr || !isParameterControl()) return {};
    const int32_t index = tagIndex(control()->getTag());
    float value = parameterValueOf(controlValue);
    if (fx->getParameterSteps(index) > 1) value = fx->stepToValue(index, fx->valueToStep(index, value));
    // Zero-filled, so the result is an empty string if neither call writes anything.
    char text[kLabelTextLength + 1] = {};
    if (!fx->getParameterDisplayWithUnitForValue(index, text, kLabelTextLength, value) || text[0] == 0)
        fx->getParameterDisplayWithUnit(index, text, kLabelTextLength);
    return text;
}

// Empty when labels are disabled, the label flag is cleared, the learn display is on, or the
// control is not a parameter.
std::string CTQExtendedControl::visibleValueLabel() {
    if (!valueLabelEnabled_ || !valueLabelFlag_ || learnDisplay_ || !isParameterControl()) return {};
    return displayTextForValue(control()->getValue());
}

// The return value tells drawLockIcon whether a label took the space.
bool CTQExtendedControl::drawValueLabel(CDrawContext* context) {
    const std::string text = visibleValueLabel();
    if (text.empty()) return false;
    const CRect bounds = control()->getViewSize();
    // Centred on the view at valueLabelWidth_; a label wider than the view overhangs both sides.
    const double left = bounds.left + (bounds.getWidth() - valueLabelWidth_) / 2;
    // Factor 0 puts the box at the top and 1 at the bottom. For a 55-high view and factor 0.5:
    // floor(40*0.5+0.5) = 20.
    const double top =
        bounds.top +
        std::floor((bounds.getHeight() - 15) * static_cast<double>(valueLabelVerticalFactor_) + 0.5);
    const CRect box(left, top, left + valueLabelWidth_, top + kLabelHeight);
    // The box is drawn aliased for crisp edges; the text further down switches to anti-aliasing.
    context->setDrawMode(kAliasing);
    context->setFillColor(valueLabelBackground_);
    context->setFrameColor(valueLabelFrame_);
    context->setLineWidth(1);
    context->drawRect(box, kDrawFilledAndStroked);
    context->setFont(kNormalFontSmall);
    context->setFontColor(valueLabelText_);
    context->setDrawMode(kAntiAliasing);
    context->drawString(text.c_str(), box, kCenterText, true);
    return true;
}

} // namespace TQEditorHelpers
