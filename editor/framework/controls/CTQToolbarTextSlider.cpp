/*
 * Each draw works out the slider's text colour again: the slider's own colour, weighted by its
 * alpha, is laid over the toolbar blue and made opaque before the base slider draws its text.
 */
#include "editor/framework/controls/CTQToolbarTextSlider.h"

using namespace VSTGUI;

namespace TQEditorHelpers {
namespace TQVectorStyleHelpers {
namespace {

// One channel of the mix, in integer arithmetic that rounds down. With own 255 and alpha 128 over
// 14: (32640 + 1778) / 255 = 134.
uint8_t blendChannel(uint8_t own, uint8_t alpha, uint8_t under) {
    return static_cast<uint8_t>((own * alpha + (255 - alpha) * under) / 255);
}

} // namespace

CTQToolbarTextSlider::CTQToolbarTextSlider(const CRect& size, IControlListener* controlListener,
                                           int32_t controlTag, const CColor& colour)
    : CTQTextSlider(size, controlListener, controlTag), colour_(colour) {}

void CTQToolbarTextSlider::setColour(const CColor& colour) {
    // Marks the slider for redrawing, since the mixed text colour is only set inside draw.
    colour_ = colour;
    invalid();
}

CColor CTQToolbarTextSlider::blendedTextColour() const {
    return CColor(blendChannel(colour_.red, colour_.alpha, kToolbarBlue[0]),
                  blendChannel(colour_.green, colour_.alpha, kToolbarBlue[1]),
                  blendChannel(colour_.blue, colour_.alpha, kToolbarBlue[2]), 255);
}

void CTQToolbarTextSlider::draw(CDrawContext* context) {
    setFontColor(blendedTextColour());
    CTQTextSlider::draw(context);
}

} // namespace TQVectorStyleHelpers
} // namespace TQEditorHelpers
