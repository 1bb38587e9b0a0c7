#pragma once

#include "vstgui/lib/platform/platform_x11.h"

namespace TQEditorHelpers {

// The toolkit's X11 run loop on the main CoreFoundation run loop: descriptor handlers run when
// their descriptor has input (and on every fifth round regardless), timers are run-loop timers. Editor
// windows therefore live on the host's main thread and need nothing but the host pumping its loop.
VSTGUI::SharedPointer<VSTGUI::X11::IRunLoop> mainRunLoopBridge();

} // namespace TQEditorHelpers
