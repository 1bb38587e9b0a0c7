/*
 * Builds a small toolbar knob whose width follows its icon plus margins. It draws the icon, the
 * overlay, and a 270-degree arc showing the value. The arc is a faint full-length track with the
 * value's part over it in colour_: unipolar knobs fill from the start, bipolar knobs fill from the
 * top either way. The whole view is the hit area, the value label spans the view width, and the
 * wheel uses a fixed 1/64 step scaled by the square root of the zoom factor.
 */
#include "editor/framework/controls/CTQToolbarKnob.h"

#include <cmath>

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cgraphicspath.h"

using namespace VSTGUI;

namespace TQEditorHelpers {
namespace {

constexpr float kToolbarWheelIncrement = 1.0f / 64.0f;
constexpr double kArcSweep = 270.0; // degrees, clockwise on screen from the start
constexpr double kUnipolarStart = 135.0;
constexpr double kBipolarStart = -90.0;
const CColor kTrackColour(255, 255, 255, 204);

// The width is the icon plus a margin on each side; a null icon gives margins only.
CRect toolbarKnobRect(const CPoint& origin, CBitmap* icon) {
    const double iconWidth = icon != nullptr ? icon->getWidth() : 0.0;
    return CRect(origin.x, origin.y, origin.x + iconWidth + 2 * CTQToolbarKnob::kIconMargin,
                 origin.y + CTQToolbarKnob::kHeight);
}

void strokeArc(CDrawContext* context, const CRect& square, double from, double sweep, const CColor& colour) {
    if (sweep == 0) return;
    auto path = owned(context->createGraphicsPath());
    if (!path) return;
    // The arc is always added clockwise, so a negative sweep starts at its far end. From -90 with
    // a sweep of -45, the arc runs from -135 to -90.
    const double start = sweep > 0 ? from : from + sweep;
    path->addArc(square, start, start + std::fabs(sweep), true);
    context->setFrameColor(colour);
    context->drawGraphicsPath(path, CDrawContext::kPathStroked);
}

} // namespace

CTQToolbarKnob::CTQToolbarKnob(const CPoint& origin, IControlListener* controlListener, int32_t controlTag,
                               CBitmap* icon, const CColor& colour, bool bipolar)
    : CTQAnimKnob(toolbarKnobRect(origin, icon), controlListener, controlTag, 1, icon), colour_(colour),
      bipolar_(bipolar) {
    setWheelInc(kToolbarWheelIncrement);
    const CRect size = getViewSize();
    setHitArea(CRect(0, 0, size.getWidth(), size.getHeight()));
    setValueLabel(CColor(0, 0, 0, 255), CColor(0, 0, 0, 0), colour, size.getWidth(), 0.5f);
}

// Whatever its frame count, the toolbar knob has a coarse and a fine wheel.
float CTQToolbarKnob::wheelStep(bool fine) const {
    const float zoom = std::sqrt(getZoomFactor());
    return fine ? getWheelInc() / zoom : getWheelInc() * zoom;
}

void CTQToolbarKnob::draw(CDrawContext* context) {
    drawKnob(context);
    // The arc is drawn after the overlay, so it stays on top of the value label.
    drawOverlay(context);
    drawArc(context);
    setDirty(false);
}

void CTQToolbarKnob::drawKnob(CDrawContext* context) {
    CBitmap* icon = getDrawBackground();
    if (icon == nullptr) return;
    const CRect size = getViewSize();
    const double top = size.top + std::floor((size.getHeight() - icon->getHeight()) / 2);
    icon->draw(context,
               CRect(size.left + kIconMargin, top, size.right - kIconMargin, top + icon->getHeight()));
}

void CTQToolbarKnob::drawArc(CDrawContext* context) {
    const CRect size = getViewSize();
    // A 14-point-wide box inset 5 points from the right, top and bottom.
    const CRect square(size.right - 19, size.top + 5, size.right - 5, size.bottom - 5);
    context->setLineWidth(2);
    context->setLineStyle(kLineSolid);
    context->setDrawMode(kAntiAliasing);
    // The full track is stroked first, and the value arc goes over it.
    strokeArc(context, square, kUnipolarStart, kArcSweep, kTrackColour);
    const double normalised = getValueNormalized();
    if (bipolar_)
        strokeArc(context, square, kBipolarStart, (normalised - 0.5) * kArcSweep, colour_);
    else
        strokeArc(context, square, kUnipolarStart, normalised * kArcSweep, colour_);
}

} // namespace TQEditorHelpers
