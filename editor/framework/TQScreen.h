#pragma once

#include "vstgui/lib/vstguifwd.h"

namespace TQEditorHelpers {

// The screen an editor's window is on.
struct TQScreenSize {
    enum Kind { kNoWindow, kNoScreen, kScreen };
    Kind kind;
    double width;  // points
    double height; // points
};

// kNoWindow for a frame without a platform window; on X11 the root window's size.
TQScreenSize screenOfFrame(VSTGUI::CFrame* frame);

using TQScreenQuery = TQScreenSize (*)(VSTGUI::CFrame* frame);
// Tests replace the query; null restores it.
void setScreenQueryForTesting(TQScreenQuery query);

} // namespace TQEditorHelpers
