/*
 * A keyboard hook that marks every key event consumed unless it is one of the six navigation keys,
 * which pass on unchanged; isNavigationKey is static so other code can test a key the same way.
 */
#include "editor/framework/TQKeyboardHook.h"

#include "vstgui/lib/events.h"

namespace TQEditorHelpers {

bool TQKeyboardHook::isNavigationKey(const VSTGUI::KeyboardEvent& event) {
    using VSTGUI::VirtualKey;
    switch (event.virt) {
    case VirtualKey::Left:
    case VirtualKey::Up:
    case VirtualKey::Right:
    case VirtualKey::Down:
    case VirtualKey::PageUp:
    case VirtualKey::PageDown:
        return true;
    default:
        return false;
    }
}

void TQKeyboardHook::onKeyboardEvent(VSTGUI::KeyboardEvent& event, VSTGUI::CFrame*) {
    if (!isNavigationKey(event)) event.consumed = true;
}

} // namespace TQEditorHelpers
