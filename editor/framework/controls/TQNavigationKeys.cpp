/*
 * Turns key and modifier events into the controls' wheel-style steps. Only key-down events of the
 * six navigation keys give a step.
 */
#include "editor/framework/controls/TQNavigationKeys.h"

#include "editor/framework/controls/TQControlMath.h"

using namespace VSTGUI;

namespace TQEditorHelpers {

bool navigationKeySteps(const KeyboardEvent& event, int32_t frames, float& steps) {
    if (event.type != EventType::KeyDown) return false;
    bool page = false;
    float direction = 1.0f;
    switch (event.virt) {
    case VirtualKey::Left:
    case VirtualKey::Down:
        direction = -1.0f;
        break;
    case VirtualKey::Up:
    case VirtualKey::Right:
        break;
    case VirtualKey::PageDown:
        direction = -1.0f;
        [[fallthrough]];
    case VirtualKey::PageUp:
        page = true;
        break;
    default:
        return false;
    }
    const bool shift = event.modifiers.has(ModifierKey::Shift);
    // Fine steps apply only beyond 32 frames, where Shift swaps the two sizes. For 64 frames, a
    // plain arrow gives 0.1, Shift+arrow gives 1, a plain page key gives 1, and Shift+page gives
    // 0.1.
    const bool small = frames > kFineGrainedFrameCount && (page ? shift : !shift);
    steps = direction * (small ? 0.1f : 1.0f);
    return true;
}

uint32_t modifierButtons(const Modifiers& modifiers) {
    // Converts the event modifiers to VSTGUI's button state, whose call operator yields its bit
    // mask.
    return static_cast<uint32_t>(buttonStateFromEventModifiers(modifiers)());
}

} // namespace TQEditorHelpers
