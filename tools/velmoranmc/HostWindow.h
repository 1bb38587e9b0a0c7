#pragma once

#include <cstdint>
#include <string>

#include "tools/velmoranmc/ToolError.h"

struct xcb_connection_t;

namespace velmoranmc {

// The host's own top-level X11 window, the parent of a unit's view: fixed in size (the view
// decides it), closed by the window manager's close button or by being destroyed.
class HostWindow {
public:
    HostWindow() = default;
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // An unmapped window on the display that DISPLAY names.
    bool open(const std::string& title, uint32_t width, uint32_t height, ToolError& error);
    uint32_t id() const { return window_; }
    // Whole pixels from 1 to 32767.
    void resize(double width, double height);
    void show();
    // Handles what the X server sent; false once the window was closed or the server is gone.
    bool handleEvents();
    // The connection to the X server broke (the server ended or the display was lost).
    bool displayLost() const { return lost_; }

private:
    uint32_t atom(const char* name);
    void setFixedSize(uint16_t width, uint16_t height);

    xcb_connection_t* connection_ = nullptr;
    uint32_t window_ = 0;
    uint32_t deleteWindowAtom_ = 0;
    bool closed_ = false;
    bool lost_ = false;
};

} // namespace velmoranmc
