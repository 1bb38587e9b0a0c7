#pragma once

#include <cstdint>

// The process-wide modifier masks every extended control compares against (button-state bits:
// shift 16, control 32, alt 64, command 128). Main thread only.
namespace TQEditorHelpers {

struct TQModifierMasks {
    uint32_t reset;  // a click sets the default value
    uint32_t linear; // a drag is linear whatever the knob mode (0: none)
    uint32_t fine;   // a drag or wheel moves more slowly
};

TQModifierMasks modifierMasks();
void setModifierMasks(uint32_t reset, uint32_t linear, uint32_t fine);
// The masks a host of this plug-in format expects (1 Audio Unit, 4-9 the Pro Tools formats).
TQModifierMasks modifierMasksForPlugInFormat(int32_t format);
// Only the modifier bits of a button state take part in the comparison.
bool modifierHeld(uint32_t buttons, uint32_t mask);

} // namespace TQEditorHelpers
