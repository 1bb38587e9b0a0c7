#pragma once

#include <cstdint>

#include "vstgui/lib/events.h"

namespace TQEditorHelpers {

// How many wheel increments a navigation key moves a control of `frames` positions: left, down
// and page down go down, the others up. Long filmstrips take a tenth of a step on an arrow key
// (or a page key with Shift), so both sizes of step stay at hand. False for any other key.
bool navigationKeySteps(const VSTGUI::KeyboardEvent& event, int32_t frames, float& steps);

// The modifier bits of a wheel or key event, as VSTGUI's button state spells them.
uint32_t modifierButtons(const VSTGUI::Modifiers& modifiers);

} // namespace TQEditorHelpers
