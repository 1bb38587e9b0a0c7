/*
 * Keeps the reset, linear and fine masks in one file-level value (alt, none and shift at start),
 * replaces them on request and answers whether a button state holds a mask.
 */
#include "editor/framework/TQModifierKeys.h"

#include "vstgui/lib/cbuttonstate.h"

namespace TQEditorHelpers {
namespace {
constexpr uint32_t kModifierBits = VSTGUI::kShift | VSTGUI::kControl | VSTGUI::kAlt | VSTGUI::kApple;
TQModifierMasks masks{VSTGUI::kAlt, 0, VSTGUI::kShift};
} // namespace

TQModifierMasks modifierMasks() {
    return masks;
}

void setModifierMasks(uint32_t reset, uint32_t linear, uint32_t fine) {
    // Bits other than shift, control, alt and apple are dropped, so a stored mask can only ever
    // ask for modifiers.
    masks = {reset & kModifierBits, linear & kModifierBits, fine & kModifierBits};
}

TQModifierMasks modifierMasksForPlugInFormat(int32_t format) {
    if (format == 1) return {VSTGUI::kAlt, 0, VSTGUI::kShift};
    if (format >= 4 && format <= 9) return {VSTGUI::kAlt, 0, VSTGUI::kControl};
    return {VSTGUI::kControl, VSTGUI::kAlt, VSTGUI::kShift};
}

bool modifierHeld(uint32_t buttons, uint32_t mask) {
    mask &= kModifierBits;
    // A zero mask never counts as held, so a linear mask of 0 turns that gesture off; every bit of
    // the mask must be down, so shift with alt needs both.
    return mask != 0 && (buttons & mask) == mask;
}

} // namespace TQEditorHelpers
