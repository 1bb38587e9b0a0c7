/*
 * Drives one XCB connection and one top-level window. open connects to the display and creates an
 * unmapped window that asks for structure events. It names the window, registers for the window
 * manager's delete message and pins its size. resize re-pins and resizes the window, show maps it,
 * and handleEvents is polled to learn of closing or a broken connection. The destructor is the
 * only place that destroys the window and disconnects.
 */
#include "tools/velmoranmc/HostWindow.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace velmoranmc {
namespace {

// Turns a point size into an X dimension: non-finite values become 1, and others are rounded and
// clamped to 1..32767. For example, 1023.6 gives 1024 and -5 gives 1.
uint16_t pixels(double value) {
    return static_cast<uint16_t>(std::clamp(std::lround(std::isfinite(value) ? value : 1.0), 1L, 32767L));
}

} // namespace

// A failed open can leave connection_ set with window_ still 0, and it is still disconnected here.
// window_ is zeroed when another client destroyed the window, so it is not destroyed twice.
HostWindow::~HostWindow() {
    if (connection_ == nullptr) return;
    if (window_ != 0) xcb_destroy_window(connection_, window_);
    xcb_flush(connection_);
    xcb_disconnect(connection_);
}

// One round trip to the server; a failed request yields XCB_ATOM_NONE, and freeing a null reply
// does nothing.
uint32_t HostWindow::atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const uint32_t value = reply != nullptr ? reply->atom : static_cast<uint32_t>(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

bool HostWindow::open(const std::string& title, uint32_t width, uint32_t height, ToolError& error) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return error.set(kExitFailure,
                         "cannot open a window: no X display is set (DISPLAY is unset or empty); "
                         "'velmoranmc screenshot' draws the panel without one");
    connection_ = xcb_connect(nullptr, nullptr);
    if (connection_ == nullptr || xcb_connection_has_error(connection_))
        return error.set(kExitFailure, std::string("cannot open a window: the X display '") + display +
                                           "' cannot be reached");
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    if (screen == nullptr)
        return error.set(kExitFailure, "cannot open a window: the X display has no screen");

    window_ = xcb_generate_id(connection_);
    // The values must follow the bit order of the mask, back pixel before event mask;
    // structure-notify delivers the DestroyNotify that handleEvents watches.
    const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, pixels(width),
                      pixels(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(title.size()), title.data());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_NAME"),
                        atom("UTF8_STRING"), 8, static_cast<uint32_t>(title.size()), title.data());
    // WM_CLASS holds two null-terminated strings, instance then class; sizeof counts the final
    // terminator as well.
    static const char kClass[] = "velmoranmc\0Velmoranmc";
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof kClass, kClass);
    // Listing WM_DELETE_WINDOW in WM_PROTOCOLS makes the window manager send a client message on
    // close instead of cutting the connection.
    deleteWindowAtom_ = atom("WM_DELETE_WINDOW");
    const uint32_t protocols = atom("WM_PROTOCOLS");
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, protocols, XCB_ATOM_ATOM, 32, 1,
                        &deleteWindowAtom_);
    setFixedSize(pixels(width), pixels(height));
    xcb_flush(connection_);
    return true;
}

// The panel has the size it chooses; window managers are asked not to offer another.
void HostWindow::setFixedSize(uint16_t width, uint16_t height) {
    uint32_t hints[18] = {};
    // In WM_SIZE_HINTS, 16 flags the minimum size and 32 the maximum. Fields 5-6 are the minimum
    // width and height and 7-8 the maximum, set equal so the size cannot change.
    hints[0] = 16 | 32; // minimum and maximum size given
    hints[5] = hints[7] = width;
    hints[6] = hints[8] = height;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
}

void HostWindow::resize(double width, double height) {
    if (connection_ == nullptr || closed_) return;
    const uint32_t size[] = {pixels(width), pixels(height)};
    setFixedSize(static_cast<uint16_t>(size[0]), static_cast<uint16_t>(size[1]));
    xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(connection_);
}

void HostWindow::show() {
    if (connection_ == nullptr || closed_) return;
    xcb_map_window(connection_, window_);
    xcb_flush(connection_);
}

bool HostWindow::handleEvents() {
    if (connection_ == nullptr || closed_) return false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The high bit marks events sent by another client, so masking it lets the window
        // manager's close message match.
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->format == 32 && message->data.data32[0] == deleteWindowAtom_) closed_ = true;
        } else if (type == XCB_DESTROY_NOTIFY) {
            // Destroyed by someone else: there is nothing left to destroy.
            if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == window_) {
                closed_ = true;
                window_ = 0;
            }
        }
        std::free(event);
    }
    // Checked after the queue is drained, so a lost server also ends the loop and is reported
    // through displayLost.
    if (xcb_connection_has_error(connection_)) closed_ = lost_ = true;
    return !closed_;
}

} // namespace velmoranmc
