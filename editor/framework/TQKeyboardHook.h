#pragma once

#include "vstgui/lib/cframe.h"

namespace TQEditorHelpers {

// Lets only the six navigation keys (arrows, page up, page down) reach the focused control;
// every other key is consumed here so that no control moves on it.
class TQKeyboardHook : public VSTGUI::IKeyboardHook {
public:
    void onKeyboardEvent(VSTGUI::KeyboardEvent& event, VSTGUI::CFrame* frame) override;
    static bool isNavigationKey(const VSTGUI::KeyboardEvent& event);
};

} // namespace TQEditorHelpers
