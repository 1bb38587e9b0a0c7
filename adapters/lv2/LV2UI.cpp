/*
 * Runs the LV2 X11 UI. create() finds the parent window and the LV2Plugin among the host's
 * features, opens the product's editor inside that window and hands the host the editor's X11
 * window as its widget. The editor talks back through an LV2UIHostInterface, whose parameter
 * writes, gestures and resizes arrive at writeParameter(), touch() and resize(). portValues_ and
 * portKnown_ mirror the control ports: portEvent() records what the host reports and sendToHost()
 * records what is written. That lets idle(), after pumping the toolkit's run loop and the editor,
 * forward only those changes made by the effect that the host does not already hold.
 */
#include "adapters/lv2/LV2UI.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "adapters/lv2/LV2HostInterface.h"
#include "adapters/lv2/LV2Plugin.h"
#include "adapters/lv2/LV2UIHostInterface.h"
#include "editor/framework/TQBitmapCache.h"
#include "editor/framework/TQEditorInterface.h"
#include "editor/framework/TQEditorRuntime.h"
#include "framework/effect/TQEffectInterface.h"
#include "lv2/instance-access/instance-access.h"
#include "lv2/log/log.h"
#include "lv2/urid/urid.h"
#include "sdk/corefoundation/CFRunLoop.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/platform/iplatformframe.h"
#include "vstgui/lib/platform/linux/x11platform.h"
#include <xcb/xcb.h>

namespace {

// Walks the null-terminated feature array and returns the data of the first feature whose URI
// matches exactly. A null array or an absent feature gives null, so every caller must cope with
// null.
const void* featureData(const LV2_Feature* const* features, const char* uri) {
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp((*f)->URI, uri) == 0) return (*f)->data;
    return nullptr;
}

// The panel's window has one size at a time (the scale menu changes it): its size hints say so, so
// that a host's toolkit asking for minimum and natural sizes hears the same number.
void setFixedSizeHints(uint32_t window, int32_t width, int32_t height) {
    xcb_connection_t* connection = VSTGUI::X11::RunLoop::instance().getXcbConnection();
    // The connection is the editor toolkit's own. Without it, a window or a positive size, no
    // hints are set and nothing is reported.
    if (connection == nullptr || window == 0 || width <= 0 || height <= 0) return;
    // The minimum, maximum and base sizes are all given the same width and height: for an 800 by
    // 600 panel, 800 and 600 three times each. The window manager then allows neither a smaller
    // nor a larger window.
    constexpr uint32_t kMinimumSize = 1u << 4, kMaximumSize = 1u << 5, kBaseSize = 1u << 8;
    uint32_t hints[18] = {};
    hints[0] = kMinimumSize | kMaximumSize | kBaseSize;
    hints[5] = hints[7] = hints[15] = static_cast<uint32_t>(width);
    hints[6] = hints[8] = hints[16] = static_cast<uint32_t>(height);
    // Replaces the whole property, all 18 32-bit words, so hints left by an earlier size do not
    // survive.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    // A round trip: the server has the window's size and hints before the host asks for them on a
    // connection of its own.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Through the host's log when it offers one, and on standard error.
void reportError(const LV2_Feature* const* features, const std::string& message) {
    // Standard error always gets the message, so it is seen even when the host offers no log.
    std::fprintf(stderr, "%s\n", message.c_str());
    const auto* log = static_cast<const LV2_Log_Log*>(featureData(features, LV2_LOG__log));
    const auto* map = static_cast<const LV2_URID_Map*>(featureData(features, LV2_URID__map));
    // The host's log needs both its printf and the URID map, because the Error level is passed as
    // a URID. Lacking either, only standard error has the message.
    if (log == nullptr || log->printf == nullptr || map == nullptr || map->map == nullptr) return;
    log->printf(log->handle, map->map(map->handle, LV2_LOG__Error), "%s\n", message.c_str());
}

// The panel's images that could not be read, named; empty when all were read.
std::string missingImages() {
    const std::vector<std::string> files = TQEditorHelpers::unreadableBitmapFiles();
    std::string names;
    // At most three names are listed, then a count of the rest: with five unreadable files the
    // text reads "a, b, c and 2 more".
    for (size_t i = 0; i < files.size() && i < 3; ++i)
        names += (i > 0 ? ", " : "") + files[i];
    if (files.size() > 3) names += " and " + std::to_string(files.size() - 3) + " more";
    return names;
}

} // namespace

// Needs the host's parent window, instance access to the LV2Plugin, a write function and a widget
// out-pointer. Without any of them it returns null before the toolkit is touched. Success is
// judged only after open() and the image check, and any failure deletes the half-built UI and
// reports through the host's log.
LV2UI* LV2UI::create(const char* bundlePath, LV2UI_Write_Function write, LV2UI_Controller controller,
                     LV2UI_Widget* widget, const LV2_Feature* const* features) {
    void* parent = const_cast<void*>(featureData(features, LV2_UI__parent));
    auto* plugin = static_cast<LV2Plugin*>(const_cast<void*>(featureData(features, LV2_INSTANCE_ACCESS_URI)));
    if (parent == nullptr || plugin == nullptr || write == nullptr || widget == nullptr) return nullptr;
    // The bundle folder holds the panel's images and fonts.
    TQEditorHelpers::initEditorToolkit(bundlePath != nullptr ? bundlePath : plugin->bundlePath());
    // With nothrow, a failed allocation becomes a null handle for the host rather than an
    // exception crossing the C entry point.
    auto* ui = new (std::nothrow) LV2UI(*plugin, write, controller);
    if (ui == nullptr) return nullptr;
    const bool opened = ui->open(parent, features);
    // Checked after open(): a panel that did open is still refused when any of its images could
    // not be read.
    const std::string missing = missingImages();
    if (!opened || !missing.empty()) {
        // Deleting runs the destructor, which closes whatever part of the editor exists and drops
        // its host interface before the error text is built.
        delete ui;
        const std::string folder = TQEditorHelpers::bitmapResourceFolder();
        // Without an effect the message simply starts with the colon.
        const std::string product = plugin->effect() != nullptr ? plugin->effect()->getEffectName() : "";
        reportError(features,
                    product + (missing.empty()
                                   ? ": the panel could not open"
                                   : ": the panel cannot open: its images are missing or damaged in '" +
                                         folder + "' (" + missing + "); reinstall the plug-in"));
        return nullptr;
    }
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(ui->window_));
    return ui;
}

// Both mirrors get one slot per parameter, all marked unknown. The first change the effect makes
// to any control is therefore always written to the host.
LV2UI::LV2UI(LV2Plugin& plugin, LV2UI_Write_Function write, LV2UI_Controller controller)
    : plugin_(plugin), write_(write), controller_(controller),
      portValues_(static_cast<size_t>(plugin.layout().parameters), 0.0f),
      portKnown_(static_cast<size_t>(plugin.layout().parameters), 0) {}

// The editor's host interface is set before the editor opens, so whatever the editor asks of its
// host while opening already goes through this UI. A false return leaves editor_ as far as it got,
// and the destructor cleans it up.
bool LV2UI::open(void* parent, const LV2_Feature* const* features) {
    resize_ = static_cast<const LV2UI_Resize*>(featureData(features, LV2_UI__resize));
    touch_ = static_cast<const LV2UI_Touch*>(featureData(features, LV2_UI__touch));
    TQEffectInterface* effect = plugin_.effect();
    editor_ = effect != nullptr ? effect->createEditor() : nullptr;
    if (editor_ == nullptr) return false;
    // The inner interface is the plug-in's own, so every request this UI does not override reaches
    // the plug-in's host interface.
    hostInterface_ = std::make_unique<LV2UIHostInterface>(&plugin_.hostInterface(), *this);
    editor_->setHost(hostInterface_.get());
    if (!editor_->open(parent)) return false;
    VSTGUI::CFrame* frame = editor_->getFrame();
    VSTGUI::IPlatformFrame* platformFrame = frame != nullptr ? frame->getPlatformFrame() : nullptr;
    if (platformFrame == nullptr) return false;
    // The platform frame's representation is the X11 window id, narrowed to the 32 bits an X11 id
    // uses.
    window_ = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(platformFrame->getPlatformRepresentation()));
    // The size the window has now is the size asked for and hinted.
    VSTGUI::CRect size;
    // resize() is called even when the host lacks the resize feature, because it also sets the
    // size hints; its result is ignored here.
    if (platformFrame->getSize(size))
        resize(static_cast<int32_t>(size.getWidth()), static_cast<int32_t>(size.getHeight()));
    return true;
}

// A frame exists only if the editor opened, so close() runs only then. The editor loses its host
// before it is deleted, and the host interface goes after the editor, so the editor never holds a
// dangling host pointer.
LV2UI::~LV2UI() {
    if (editor_ != nullptr) {
        if (editor_->getFrame() != nullptr) editor_->close();
        editor_->clearHost();
        delete editor_;
    }
    hostInterface_.reset();
}

void LV2UI::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    // Only plain float control values are taken: format 0 and four bytes. Any other port the
    // layout names is dropped by the kind check.
    if (format != 0 || size != sizeof(float) || buffer == nullptr) return;
    const LV2PortLayout::Port what = plugin_.layout().at(port);
    if (what.kind != LV2PortLayout::Kind::Control) return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    const auto n = static_cast<size_t>(what.number);
    // what.number is the control's parameter index, the same index the mirrors use.
    portValues_[n] = value;
    portKnown_[n] = 1;
}

// The value is recorded before it is written, so sendEffectChanges() sees it as known and does not
// echo it back.
void LV2UI::sendToHost(int32_t index, float portValue) {
    const auto n = static_cast<size_t>(index);
    portValues_[n] = portValue;
    portKnown_[n] = 1;
    write_(controller_, plugin_.layout().control(index), sizeof(float), 0, &portValue);
}

void LV2UI::writeParameter(int32_t index, float normalised) {
    TQEffectInterface* effect = plugin_.effect();
    if (effect == nullptr || index < 0 || index >= plugin_.layout().parameters) return;
    // The port carries the step index of a stepped parameter, the value in its unit of another.
    float value = normalised >= 0.0f ? normalised : 0.0f;
    if (value > 1.0f) value = 1.0f;
    sendToHost(index, plugin_.portValues().toPort(index, value));
}

// Silently does nothing when the host offers no touch feature or the index is no parameter.
void LV2UI::touch(int32_t index, bool grabbed) {
    if (touch_ == nullptr || touch_->touch == nullptr || index < 0 || index >= plugin_.layout().parameters)
        return;
    touch_->touch(touch_->handle, plugin_.layout().control(index), grabbed);
}

// The hints are set first and regardless of the host's support. The result is true only when the
// host offers resizing and its ui_resize returns 0.
bool LV2UI::resize(int32_t width, int32_t height) {
    setFixedSizeHints(window_, width, height);
    if (resize_ == nullptr || resize_->ui_resize == nullptr || width <= 0 || height <= 0) return false;
    return resize_->ui_resize(resize_->handle, width, height) == 0;
}

void LV2UI::sendEffectChanges() {
    TQEffectInterface* effect = plugin_.effect();
    if (effect == nullptr) return;
    LV2HostInterface& marks = plugin_.hostInterface();
    for (int32_t i = 0; i < plugin_.layout().parameters; ++i) {
        // takeChange() consumes the mark, so each marked change is considered once.
        if (!marks.takeChange(i)) continue;
        const float value = plugin_.portValues().toPort(i, effect->getParameter(i));
        const auto n = static_cast<size_t>(i);
        // A value the host already reported or was sent is not written back. If the host said 0.5
        // for control 3 and the effect's port value is 0.5, nothing is written; a value of 0.6 is
        // written and recorded.
        if (portKnown_[n] == 0 || portValues_[n] != value) sendToHost(i, value);
    }
}

int LV2UI::idle() {
    // The toolkit's window events and timers, then the editor's refresh.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    if (editor_ != nullptr) editor_->idle();
    // Effect changes go out after the editor's refresh, on every idle call. The return of 0 keeps
    // the UI alive, since the UI has no way to ask for its own closing here.
    sendEffectChanges();
    return 0;
}
