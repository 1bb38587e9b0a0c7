/*
 * Keeps the editor toolkit's process-wide state in two flags. initEditorToolkit initialises the
 * toolkit on its first call. The first call with a non-empty folder points the Linux platform
 * factory and the bitmap cache at that folder and registers the fonts in it and in its Fonts/
 * subfolder. editorToolkitReady reports only the first flag. displayAvailable probes for an X
 * server through xcb.
 */
#include "editor/framework/TQEditorRuntime.h"

#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <xcb/xcb.h>

#include "editor/framework/TQBitmapCache.h"
#include "framework/platform/TQPlatform.h"
#include "vstgui/lib/platform/linux/linuxfactory.h"
#include "vstgui/lib/platform/platformfactory.h"
#include "vstgui/lib/vstguiinit.h"

namespace TQEditorHelpers {
namespace {
bool initialised = false;
bool resourcesSet = false;

std::string withSlash(const std::string& folder) {
    // "res" becomes "res/". An empty string stays empty rather than becoming "/".
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}
} // namespace

bool initEditorToolkit(const std::string& resourceFolder) {
    if (!initialised) {
        // No module handle: the toolkit would derive the resource folder from a layout that
        // only some bundles have. The folder is set explicitly below.
        VSTGUI::init(nullptr);
        initialised = true;
    }
    if (!resourcesSet && !resourceFolder.empty()) {
        const std::string folder = withSlash(resourceFolder);
        // The resource path is set only when the platform factory is the Linux one.
        if (auto* factory = VSTGUI::getPlatformFactory().asLinuxFactory()) factory->setResourcePath(folder);
        setBitmapResourceFolder(folder);
        registerFontsIn(folder);
        registerFontsIn(folder + "Fonts/");
        resourcesSet = true;
    }
    // Every call answers true, whether or not resources were set.
    return true;
}

bool editorToolkitReady() {
    return initialised;
}

int registerFontsIn(const std::string& folder) {
    void* handle = nullptr;
    const TQDirectoryEntry* entry = openDirectory(folder.c_str(), &handle);
    // openDirectory gives the first entry or null, and a folder that cannot be opened adds
    // nothing.
    if (entry == nullptr) return 0;
    int added = 0;
    for (; entry != nullptr; entry = nextDirectoryEntry(handle)) {
        const std::string name = entry->name;
        // The suffix test is case-sensitive and needs a name longer than the suffix: "a.ttf"
        // passes, while ".ttf" and "A.TTF" are skipped.
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".ttf") != 0) continue;
        const std::string path = withSlash(folder) + name;
        // A null config means fontconfig's current configuration. Only files it accepts are
        // counted.
        if (FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()))) ++added;
    }
    closeDirectory(handle);
    return added;
}

bool displayAvailable() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return false;
    // A null display name makes xcb read DISPLAY itself.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool ok = connection != nullptr && xcb_connection_has_error(connection) == 0;
    // xcb hands back a connection object even when connecting fails, so it is freed in both cases.
    if (connection != nullptr) xcb_disconnect(connection);
    return ok;
}

} // namespace TQEditorHelpers
