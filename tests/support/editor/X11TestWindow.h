#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "corefoundation/CFTestHelpers.h"

// A top-level X11 window for window tests, and a way to drive the mouse with xdotool while the
// main run loop keeps the editor alive.
class X11TestWindow {
public:
    X11TestWindow(int width, int height);
    ~X11TestWindow();
    X11TestWindow(const X11TestWindow&) = delete;
    X11TestWindow& operator=(const X11TestWindow&) = delete;

    bool ok() const { return window_ != 0; }
    uint32_t id() const { return window_; }
    // What an editor takes as its parent.
    void* parentHandle() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(window_)); }

private:
    struct xcb_connection_t* connection_ = nullptr;
    uint32_t window_ = 0;
};

// Why window tests cannot run here, or "" when they can (an X server and xdotool).
std::string windowTestsUnavailable();
// Pumps the main run loop for `seconds`.
void pumpMainRunLoop(double seconds);
// Runs xdotool with the arguments, pumping the main run loop until it exits; true on success.
bool runXdotool(const std::vector<std::string>& arguments);
// The test's own connection to the X server for questions about windows, opened once (a connection
// per question would fill the server's client table while it is slow to clean up); null when none
// can be opened.
struct xcb_connection_t* queryConnection();
// Whether the window is viewable (it and its ancestors mapped) with a chain of `depth` viewable
// descendants below it, as the X server answers queryConnection().
bool windowViewable(uint32_t window, int depth = 0);
// The window's pixels in the rectangle (its own coordinates, clipped to the window); empty when
// the server gives none.
std::vector<uint8_t> windowPixels(uint32_t window, int x, int y, int width, int height);
