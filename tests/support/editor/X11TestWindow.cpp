/*
 * Supports window tests on X11 with a mapped top-level window of its own, helpers that pump the
 * CoreFoundation main run loop while xdotool runs, and queries about window visibility and pixels.
 * The queries share one cached xcb connection, separate from the window's, which is reopened when
 * it breaks. xcb replies are released with free as soon as their fields have been read.
 */
#include "editor/X11TestWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include "editor/framework/TQEditorRuntime.h"
#include "sdk/corefoundation/CFRunLoop.h"

extern char** environ;

X11TestWindow::X11TestWindow(int width, int height) {
    connection_ = xcb_connect(nullptr, nullptr);
    // On any failure window_ stays 0, so ok() reports false; the destructor still closes the
    // connection.
    if (connection_ == nullptr || xcb_connection_has_error(connection_)) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    if (screen == nullptr) return;
    const uint32_t window = xcb_generate_id(connection_);
    // The value for XCB_CW_BACK_PIXEL: a black background.
    const uint32_t values[] = {screen->black_pixel};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0,
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
    xcb_map_window(connection_, window);
    xcb_flush(connection_);
    // Set only after the window has been mapped and flushed to the server.
    window_ = window;
}

X11TestWindow::~X11TestWindow() {
    if (connection_ == nullptr) return;
    if (window_ != 0) xcb_destroy_window(connection_, window_);
    xcb_flush(connection_);
    xcb_disconnect(connection_);
}

std::string windowTestsUnavailable() {
    if (!TQEditorHelpers::displayAvailable()) return "no X server can be reached (DISPLAY unset or dead)";
    // Runs through the shell; a non-zero status means the command is not on PATH.
    if (system("command -v xdotool >/dev/null 2>&1") != 0) return "xdotool is not installed";
    return "";
}

void pumpMainRunLoop(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Runs in 10 ms slices, so it can overshoot the deadline by up to one slice.
    while (std::chrono::steady_clock::now() < end)
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
}

bool runXdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{"xdotool"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into words, which must outlive the spawn call.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawnp searches PATH and passes this process's environment, DISPLAY included.
    if (posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    for (;;) {
        // A return of 0 means the child is still running; meanwhile the main run loop is serviced
        // in 5 ms slices, so the editor goes on handling events while xdotool works.
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0) return false;
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.005, false);
    }
    // A further 50 ms lets events caused by the last xdotool action reach the editor before the
    // caller checks.
    pumpMainRunLoop(0.05);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// True when the window is viewable and, for depth > 0, some child is viewable with depth - 1 below
// it; depth 2 needs a viewable child with a viewable grandchild.
bool viewableBelow(xcb_connection_t* connection, uint32_t window, int depth) {
    auto* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    if (attributes == nullptr) return false;
    const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable) return false;
    if (depth <= 0) return true;
    auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (tree == nullptr) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    bool found = false;
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
        found = viewableBelow(connection, children[i], depth - 1);
    std::free(tree);
    return found;
}

} // namespace

xcb_connection_t* queryConnection() {
    static xcb_connection_t* connection = nullptr;
    // A broken cached connection is dropped so that a fresh one is tried.
    if (connection != nullptr && xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        connection = nullptr;
    }
    if (connection == nullptr) connection = xcb_connect(nullptr, nullptr);
    // A connection that failed to open stays cached and is replaced on the next call.
    return xcb_connection_has_error(connection) == 0 ? connection : nullptr;
}

bool windowViewable(uint32_t window, int depth) {
    xcb_connection_t* connection = queryConnection();
    return connection != nullptr && viewableBelow(connection, window, depth);
}

std::vector<uint8_t> windowPixels(uint32_t window, int x, int y, int width, int height) {
    std::vector<uint8_t> pixels;
    xcb_connection_t* connection = queryConnection();
    auto* geometry = connection != nullptr
                         ? xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr)
                         : nullptr;
    const bool known = geometry != nullptr;
    if (known) {
        // Clipped to the window: the server answers nothing for a rectangle that reaches outside.
        width = std::min(width, geometry->width - x);
        height = std::min(height, geometry->height - y);
        std::free(geometry);
    }
    // A negative origin, or a rectangle left empty after clipping, sends no request and gives an
    // empty result.
    if (known && x >= 0 && y >= 0 && width > 0 && height > 0) {
        const auto cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                                          static_cast<int16_t>(x), static_cast<int16_t>(y),
                                          static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u);
        if (auto* image = xcb_get_image_reply(connection, cookie, nullptr)) {
            const uint8_t* data = xcb_get_image_data(image);
            pixels.assign(data, data + xcb_get_image_data_length(image));
            std::free(image);
        }
    }
    return pixels;
}
