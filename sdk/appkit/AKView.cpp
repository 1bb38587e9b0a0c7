/*
 * Keeps a view's frame with non-finite numbers read as 0. When a parent window is given and an X
 * server is reachable, the view also owns a child X11 window on a private xcb connection that
 * follows the frame. A failure at any setup step leaves x11_ empty, and the local unique_ptr
 * disconnects the half-made connection. Frame changes reconfigure the window, drain its event
 * queue, and then tell the observer.
 */
#include "sdk/appkit/AKView.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

int16_t pixelPosition(double value) {
    // Rounds, then clamps to the int16_t range so large values saturate instead of wrapping: 1e9
    // becomes 32767.
    return static_cast<int16_t>(std::clamp(std::lround(finiteOrZero(value)), -32768L, 32767L));
}

uint16_t pixelExtent(double value) {
    // Extents below 1 become 1 because X11 refuses zero-sized windows: 0.4 rounds to 0 and then
    // becomes 1.
    return static_cast<uint16_t>(std::clamp(std::lround(finiteOrZero(value)), 1L, 32767L));
}

} // namespace

// The view's own connection: its window lives and dies with the view, whatever the host's
// connection does.
struct NSView::X11Window {
    xcb_connection_t* connection = nullptr;
    xcb_window_t id = 0;

    ~X11Window() {
        if (connection == nullptr) return;
        // An id of 0 means no window was created, but the connection is still closed.
        if (id != 0) xcb_destroy_window(connection, id);
        xcb_flush(connection);
        xcb_disconnect(connection);
    }

    // Replies and errors nobody waits for; the queue must not grow.
    void drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            std::free(event);
    }
};

NSView::NSView(NSRect frame, AKWindowID parentWindow) : parentWindow_(parentWindow) {
    frame_ = {{finiteOrZero(frame.origin.x), finiteOrZero(frame.origin.y)},
              {finiteOrZero(frame.size.width), finiteOrZero(frame.size.height)}};
    if (parentWindow == 0) return;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return;
    // Kept in a local until the window exists, so every early return below destroys it and x11_
    // never holds a half-made window.
    auto x11 = std::make_unique<X11Window>();
    // A null display name makes xcb use DISPLAY, which was checked above.
    x11->connection = xcb_connect(nullptr, nullptr);
    // xcb_connect reports failure through an error-state connection rather than null, so both
    // checks are needed; the destructor still disconnects it.
    if (x11->connection == nullptr || xcb_connection_has_error(x11->connection)) return;
    const xcb_setup_t* setup = xcb_get_setup(x11->connection);
    // Only the first screen is used, for its black pixel as background.
    xcb_screen_t* screen = setup != nullptr ? xcb_setup_roots_iterator(setup).data : nullptr;
    if (screen == nullptr) return;
    const xcb_window_t id = xcb_generate_id(x11->connection);
    const uint32_t values[] = {screen->black_pixel};
    // The checked variant lets xcb_request_check wait for the server's answer to this one request.
    xcb_void_cookie_t cookie = xcb_create_window_checked(
        x11->connection, XCB_COPY_FROM_PARENT, id, parentWindow, pixelPosition(frame_.origin.x),
        pixelPosition(frame_.origin.y), pixelExtent(frame_.size.width), pixelExtent(frame_.size.height), 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
    // A parent that does not exist (or another screen's) is refused here, not later.
    if (xcb_generic_error_t* error = xcb_request_check(x11->connection, cookie)) {
        std::free(error);
        return;
    }
    // Set only after the server accepted the window, so the destructor never destroys an id that
    // was not created.
    x11->id = id;
    xcb_map_window(x11->connection, id);
    xcb_flush(x11->connection);
    x11_ = std::move(x11);
}

NSView::~NSView() = default;

AKWindowID NSView::window() const {
    return x11_ != nullptr ? x11_->id : 0;
}

void NSView::setFrame(NSRect frame) {
    frame_ = {{finiteOrZero(frame.origin.x), finiteOrZero(frame.origin.y)},
              {finiteOrZero(frame.size.width), finiteOrZero(frame.size.height)}};
    if (x11_ != nullptr) {
        // Positions pass through int32_t so negative values are sign-extended into the 32-bit
        // value list.
        const uint32_t values[] = {
            static_cast<uint32_t>(static_cast<int32_t>(pixelPosition(frame_.origin.x))),
            static_cast<uint32_t>(static_cast<int32_t>(pixelPosition(frame_.origin.y))),
            pixelExtent(frame_.size.width), pixelExtent(frame_.size.height)};
        xcb_configure_window(x11_->connection, x11_->id,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        xcb_flush(x11_->connection);
        // The configure request is unchecked, so any error it causes lands in the event queue;
        // draining after each change keeps those from piling up.
        x11_->drain();
    }
    // Called with the frame already updated, and also for a view without a window.
    if (observer_ != nullptr) observer_(this, observerContext_);
}

void NSView::setFrameSize(NSSize size) {
    setFrame({frame_.origin, size});
}

void NSView::setFrameObserver(AKViewFrameObserver observer, void* context) {
    observer_ = observer;
    observerContext_ = observer != nullptr ? context : nullptr;
}

CFDataRef NSView::copyPNGRepresentation(double) {
    return nullptr;
}
