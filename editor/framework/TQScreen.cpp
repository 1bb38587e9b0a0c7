/*
 * Reports the size of the screen an editor frame is on: a test query takes precedence, a frame
 * without a platform window gives kNoWindow, and otherwise the first root screen's pixel size is
 * read.
 */
#include "editor/framework/TQScreen.h"

#include <xcb/xcb.h>

#include "vstgui/lib/cframe.h"

namespace TQEditorHelpers {
namespace {
TQScreenQuery testQuery = nullptr;

TQScreenSize rootWindowSize() {
    // A connection is opened on each call and closed before returning; a null display name uses
    // the DISPLAY default.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    TQScreenSize size{TQScreenSize::kNoScreen, 0, 0};
    if (connection != nullptr && xcb_connection_has_error(connection) == 0) {
        if (xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data)
            size = {TQScreenSize::kScreen, static_cast<double>(screen->width_in_pixels),
                    static_cast<double>(screen->height_in_pixels)};
    }
    if (connection != nullptr) xcb_disconnect(connection);
    return size;
}
} // namespace

TQScreenSize screenOfFrame(VSTGUI::CFrame* frame) {
    if (testQuery != nullptr) return testQuery(frame);
    if (frame == nullptr || frame->getPlatformFrame() == nullptr) return {TQScreenSize::kNoWindow, 0, 0};
    return rootWindowSize();
}

void setScreenQueryForTesting(TQScreenQuery query) {
    testQuery = query;
}

} // namespace TQEditorHelpers
