/*
 * Drives the plug-in's LV2 UI binary the way a minimal host would: it loads the descriptor with
 * dlopen and instantiates it into an X11 test window, offering parent, instance access, URID map
 * and either resize and touch or log features. It then records what the UI sends back. HostRecord
 * collects port writes, touch gestures and resize requests through recordWrite and the feature
 * callbacks. controlPoint finds where on the panel to aim the mouse by asking a separately built
 * editor, and sizeHints reads the embedded window's size hints from the X server. The first test
 * checks that a drag and a click reach the right control ports with sensible values. The second
 * checks that a bundle without its images makes instantiation fail with exactly one log message.
 */
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LilvHost.h"
#include "Reference.h"
#include "adapters/lv2/LV2PortValues.h"
#include "common/TemporaryFolder.h"
#include "editor/X11TestWindow.h"
#include "editor/framework/TQEditorInterface.h"
#include "editor/framework/TQEditorRuntime.h"
#include "framework/effect/TQDefaultHostInterface.h"
#include "lv2/instance-access/instance-access.h"
#include "lv2/log/log.h"
#include "lv2/ui/ui.h"
#include "product/editor/VelmoranMCEditorMaker.h"

using LV2Identity::Variant;

namespace {

// What the UI told the host.
struct HostRecord {
    // Port writes in arrival order, as (port index, value); only float writes with protocol 0 land
    // here.
    std::vector<std::pair<uint32_t, float>> writes;
    // (port, grabbed) pairs from the touch feature; a gesture shows as true, then false, for the
    // same port.
    std::vector<std::pair<uint32_t, bool>> touches;
    // Every width and height the UI passed to the resize feature, latest last.
    std::vector<std::pair<int, int>> sizes;
};

// Write function handed to instantiate; the controller pointer is the HostRecord passed alongside
// it.
void recordWrite(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                 const void* buffer) {
    // Writes of any other size or protocol are dropped without a trace, so only plain float
    // control values are recorded.
    if (size != sizeof(float) || protocol != 0) return;
    static_cast<HostRecord*>(controller)->writes.emplace_back(port, *static_cast<const float*>(buffer));
}

// A point well inside the first control of a continuous (or stepped) parameter on the panel, in
// window points, and the parameter.
std::pair<int32_t, std::pair<int, int>> controlPoint(bool stepped) {
    // The panel is built from a separate reference effect outside any host, so the point found
    // assumes the UI under test lays out its panel the same way.
    ReferenceEffect effect;
    TQDefaultHostInterface host(&*effect, nullptr);
    std::unique_ptr<TQEditorInterface> editor(makeVelmoranMCEditor(&*effect));
    editor->setHost(&host);
    // An editor that fails to open yields parameter -1, which the caller asserts against.
    if (!editor->open(nullptr)) return {-1, {0, 0}};
    ERect* rect = nullptr;
    editor->getRect(&rect);
    std::pair<int32_t, std::pair<int, int>> found{-1, {0, 0}};
    // Scans rows top to bottom and points left to right in steps of 2. The outer condition ends
    // the scan once the inner loop has found a match and broken out.
    for (int y = rect->top; y < rect->bottom && found.first < 0; y += 2) {
        for (int x = rect->left; x < rect->right; x += 2) {
            const int32_t index = editor->getParameterAt(x, y);
            // A parameter with 2 or more steps counts as stepped; a point whose parameter differs
            // from what was asked is skipped.
            if (index < 0 || (effect->getParameterSteps(index) >= 2) != stepped) continue;
            // Well inside the control: a few points further down and right hit it too.
            if (editor->getParameterAt(x + 12, y + 12) != index) continue;
            // The returned point is the offset one: a hit at (100, 40) whose (112, 52) maps to the
            // same parameter returns (112, 52).
            found = {index, {x + 12, y + 12}};
            break;
        }
    }
    // Closed and detached from the host before the temporary effect and host go out of scope.
    editor->close();
    editor->clearHost();
    return found;
}

// The window's WM_NORMAL_HINTS as 18 numbers (empty when it has none).
std::vector<uint32_t> sizeHints(uint32_t window) {
    // A separate connection, opened to the display named in the environment. It is disconnected on
    // every path, including when connecting failed.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    std::vector<uint32_t> hints;
    if (xcb_connection_has_error(connection) == 0) {
        // Asks for 18 32-bit values of type WM_SIZE_HINTS from offset 0; a property of another
        // format gives an empty result.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
            nullptr);
        if (reply != nullptr && reply->format == 32) {
            const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            // The value length is in bytes, so dividing by 4 gives the count of 32-bit numbers; a
            // shorter property gives fewer than 18.
            hints.assign(values, values + xcb_get_property_value_length(reply) / 4);
        }
        // free accepts a null reply, so no check is needed.
        std::free(reply);
    }
    xcb_disconnect(connection);
    return hints;
}

} // namespace

// A host that offers instance access shows the panel in its window; a knob dragged with the mouse
// reaches the host's control port through the write function, as a touch gesture; a switch writes a step
// index.
TEST(LV2UI, KnobDragAndSwitchClickReachTheHostsControlPorts) {
    const std::string unavailable = windowTestsUnavailable();
    if (!unavailable.empty()) GTEST_SKIP() << "window test skipped: " << unavailable;
    // The toolkit is set up from the LV2 bundle before controlPoint builds its editor.
    TQEditorHelpers::initEditorToolkit(VMC_LV2_BUNDLE);
    const auto [parameter, point] = controlPoint(false);
    ASSERT_GE(parameter, 0) << "no continuous control on the panel";
    const auto [switchParameter, switchPoint] = controlPoint(true);
    ASSERT_GE(switchParameter, 0) << "no stepped control on the panel";

    LilvHost& host = LilvHost::get();
    LV2Instance plugin(Variant::Stereo);
    ASSERT_TRUE(plugin.valid());
    // The first UI listed for the plug-in is the one loaded. Its binary and bundle URIs become
    // file paths that are freed at the end.
    LilvUIs* uis = lilv_plugin_get_uis(plugin.plugin());
    const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
    char* binaryPath = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
    char* bundlePath = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(ui)), nullptr);
    void* binary = dlopen(binaryPath, RTLD_NOW);
    ASSERT_NE(binary, nullptr) << dlerror();
    const auto descriptorOf = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(binary, "lv2ui_descriptor"));
    ASSERT_NE(descriptorOf, nullptr);
    // Index 0 is the first descriptor the binary exports; its URI must match the UI lilv found.
    const LV2UI_Descriptor* descriptor = descriptorOf(0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_STREQ(descriptor->URI, lilv_node_as_uri(lilv_ui_get_uri(ui)));

    X11TestWindow window(1400, 900);
    ASSERT_TRUE(window.ok());
    HostRecord record;
    // The resize callback only records the request and reports success with 0; it never resizes
    // the test window.
    LV2UI_Resize resize{&record, [](LV2UI_Feature_Handle handle, int width, int height) {
                            static_cast<HostRecord*>(handle)->sizes.emplace_back(width, height);
                            return 0;
                        }};
    LV2UI_Touch touch{&record, [](LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) {
                          static_cast<HostRecord*>(handle)->touches.emplace_back(port, grabbed);
                      }};
    // The parent feature embeds the UI in the test window, and instance access hands it the
    // running plug-in instance. The array ends with nullptr, as LV2 requires.
    const LV2_Feature parentFeature{LV2_UI__parent, window.parentHandle()};
    const LV2_Feature instanceFeature{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(plugin.lilv())};
    const LV2_Feature resizeFeature{LV2_UI__resize, &resize};
    const LV2_Feature touchFeature{LV2_UI__touch, &touch};
    const LV2_Feature mapFeature{LV2_URID__map, host.urids().mapFeature()};
    const LV2_Feature* features[] = {&parentFeature, &instanceFeature, &resizeFeature,
                                     &touchFeature,  &mapFeature,      nullptr};
    LV2UI_Widget widget = nullptr;
    // Control values come back through recordWrite with &record as the controller, the same record
    // the resize and touch features fill.
    LV2UI_Handle handle =
        descriptor->instantiate(descriptor, lilv_node_as_uri(lilv_plugin_get_uri(plugin.plugin())),
                                bundlePath, recordWrite, &record, &widget, features);
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(widget, nullptr);
    // The UI must ask for its size during instantiate itself, before any idle call.
    ASSERT_FALSE(record.sizes.empty());
    // The size asked for is the window's size and its size hints (minimum, maximum and base).
    const std::vector<uint32_t> hints = sizeHints(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(widget)));
    ASSERT_EQ(hints.size(), 18u);
    // In the ICCCM size hints layout, 5, 7 and 15 are the minimum, maximum and base width, and 6,
    // 8 and 16 are the matching heights; all must equal the last size requested.
    for (const size_t at : {5u, 7u, 15u})
        EXPECT_EQ(hints[at], static_cast<uint32_t>(record.sizes.back().first)) << at;
    for (const size_t at : {6u, 8u, 16u})
        EXPECT_EQ(hints[at], static_cast<uint32_t>(record.sizes.back().second)) << at;
    const auto* idle =
        static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(idle, nullptr);
    // The host's rounds (a block, the UI's idle, the main run loop) until `done`.
    const auto idleUntil = [&](const std::function<bool()>& done) {
        // Each round processes 256 frames of the plug-in and requires idle to return 0, since a
        // nonzero result means the UI has been closed.
        return runLoopUntil([&] {
            plugin.runOnce(256);
            EXPECT_EQ(idle->idle(handle), 0);
            return done();
        });
    };
    ASSERT_TRUE(idleUntil([&] { return windowViewable(window.id(), 1); })) << "the panel never showed";

    // Parameter control ports are taken to start at port 6, so parameter 3 is port 9.
    const uint32_t port = 6 + static_cast<uint32_t>(parameter);
    // The plug-in's value before the drag, used to show that the drag changed it.
    const float before = plugin.port(port);
    const std::string id = std::to_string(window.id());
    const std::string x = std::to_string(point.first);
    ASSERT_TRUE(runXdotool({"mousemove", "--window", id, x, std::to_string(point.second)}));
    ASSERT_TRUE(runXdotool({"mousedown", "1"}));
    // With the button held, the pointer moves up in four steps: to 5, 10, 20 and 30 points above
    // the start.
    for (int dy : {5, 10, 20, 30})
        ASSERT_TRUE(runXdotool({"mousemove", "--window", id, x, std::to_string(point.second - dy)}));
    ASSERT_TRUE(runXdotool({"mouseup", "1"}));
    // Waits for the release that ends a gesture. The result is not checked here, because the
    // assertions below report a drag that never arrived.
    idleUntil([&] { return !record.touches.empty() && !record.touches.back().second; });

    std::vector<float> written;
    // Only writes to the knob's port count; writes to other ports are ignored.
    for (const auto& [index, value] : record.writes)
        if (index == port) written.push_back(value);
    ASSERT_FALSE(written.empty()) << "the drag never reached the host";
    EXPECT_NE(written.back(), before);
    // The port speaks the control's unit.
    ReferenceEffect units;
    const LV2PortValues portValues(*units);
    // The value is in the port's own range, not normalized, and is checked against a fresh
    // reference effect's port values.
    EXPECT_GE(written.back(), portValues.minimum(parameter));
    EXPECT_LE(written.back(), portValues.maximum(parameter));
    ASSERT_GE(record.touches.size(), 2u);
    // The gesture opens with a grab of the same port and ends with its release.
    EXPECT_EQ(record.touches.front(), std::make_pair(port, true));
    EXPECT_EQ(record.touches.back(), std::make_pair(port, false));

    // A stepped control writes a step index.
    const uint32_t switchPort = 6 + static_cast<uint32_t>(switchParameter);
    const float switchBefore = plugin.port(switchPort);
    // Writes from the drag are cleared, so only the click's writes are examined.
    record.writes.clear();
    ASSERT_TRUE(runXdotool({"mousemove", "--window", id, std::to_string(switchPoint.first),
                            std::to_string(switchPoint.second)}));
    ASSERT_TRUE(runXdotool({"click", "1"}));
    // Rounds run until the first write to the switch port arrives.
    idleUntil([&] {
        for (const auto& [index, value] : record.writes)
            if (index == switchPort) return true;
        return false;
    });
    std::vector<float> steps;
    for (const auto& [index, value] : record.writes)
        if (index == switchPort) steps.push_back(value);
    ASSERT_FALSE(steps.empty()) << "the click never reached the host";
    ReferenceEffect reference;
    // A step index is a whole number from 0 to steps − 1 (0, 1 or 2 for a three-step switch), and
    // it must differ from the value before the click.
    EXPECT_EQ(steps.back(), std::floor(steps.back()));
    EXPECT_GE(steps.back(), 0.0f);
    EXPECT_LE(steps.back(), static_cast<float>(reference->getParameterSteps(switchParameter) - 1));
    EXPECT_NE(steps.back(), switchBefore);

    // The UI is cleaned up before the plug-in instance it was given direct access to is destroyed
    // at scope end.
    descriptor->cleanup(handle);
    pumpMainRunLoop(0.05);
    lilv_free(binaryPath);
    lilv_free(bundlePath);
    lilv_uis_free(uis);
}

namespace {

// Log feature backend that keeps each formatted message.
struct LogRecord {
    std::vector<std::string> messages;
    // Formats into a 1024-byte buffer, where vsnprintf truncates longer text; each call adds one
    // message.
    static int print(LV2_Log_Handle handle, LV2_URID, const char* format, ...) {
        va_list args;
        va_start(args, format);
        char text[1024];
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        static_cast<LogRecord*>(handle)->messages.emplace_back(text);
        return 0;
    }
    // Messages sent through vprint are accepted but not recorded, so the expected count of one
    // covers print only.
    static int vprint(LV2_Log_Handle, LV2_URID, const char*, va_list) { return 0; }
};

} // namespace

// A bundle whose images are gone (a damaged installation): the UI refuses to open, says why in the
// host's log, and the host shows no black panel.
TEST(LV2UI, RefusesToOpenWithoutItsImages) {
    const std::string unavailable = windowTestsUnavailable();
    if (!unavailable.empty()) GTEST_SKIP() << "window test skipped: " << unavailable;
    TemporaryFolder folder("vmc-lv2-ui");
    const std::filesystem::path bundle = folder / "VelmoranMC.lv2";
    // A copy of the installed bundle in a temporary folder, so the installed one stays intact.
    std::filesystem::copy(VMC_LV2_BUNDLE, bundle, std::filesystem::copy_options::recursive);
    // Only files directly in the bundle folder are removed, because directory_iterator does not
    // descend into subfolders.
    for (const auto& entry : std::filesystem::directory_iterator(bundle))
        if (entry.path().extension() == ".png") std::filesystem::remove(entry.path());

    LilvHost& host = LilvHost::get();
    LV2Instance plugin(Variant::Stereo);
    ASSERT_TRUE(plugin.valid());
    // The binary comes from the installed bundle, while instantiate below gets the copied bundle's
    // path, so only the images are missing.
    void* binary = dlopen((std::string(VMC_LV2_BUNDLE) + "/VelmoranMC.so").c_str(), RTLD_NOW);
    ASSERT_NE(binary, nullptr) << dlerror();
    const auto descriptorOf = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(binary, "lv2ui_descriptor"));
    ASSERT_NE(descriptorOf, nullptr);
    const LV2UI_Descriptor* descriptor = descriptorOf(0);
    ASSERT_NE(descriptor, nullptr);

    X11TestWindow window(1400, 900);
    ASSERT_TRUE(window.ok());
    LogRecord record;
    LV2_Log_Log log{&record, LogRecord::print, LogRecord::vprint};
    const LV2_Feature parentFeature{LV2_UI__parent, window.parentHandle()};
    const LV2_Feature instanceFeature{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(plugin.lilv())};
    const LV2_Feature mapFeature{LV2_URID__map, host.urids().mapFeature()};
    // The log feature gives the UI a place to report why it refuses.
    const LV2_Feature logFeature{LV2_LOG__log, &log};
    const LV2_Feature* features[] = {&parentFeature, &instanceFeature, &mapFeature, &logFeature, nullptr};
    LV2UI_Widget widget = nullptr;
    HostRecord writes;
    LV2UI_Handle handle =
        descriptor->instantiate(descriptor, lilv_node_as_uri(lilv_plugin_get_uri(plugin.plugin())),
                                bundle.c_str(), recordWrite, &writes, &widget, features);
    EXPECT_EQ(handle, nullptr);
    // Exactly one message, naming the cause and the copied bundle's path.
    ASSERT_EQ(record.messages.size(), 1u);
    EXPECT_NE(record.messages[0].find("images are missing"), std::string::npos) << record.messages[0];
    EXPECT_NE(record.messages[0].find(bundle.string()), std::string::npos) << record.messages[0];
    // Cleanup runs only if the UI opened anyway, so a failed expectation does not leave the
    // instance behind.
    if (handle != nullptr) descriptor->cleanup(handle);
}
