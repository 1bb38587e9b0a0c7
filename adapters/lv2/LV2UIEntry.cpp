/*
 * Exports the LV2 UI descriptor from the plug-in's binary. lv2ui_descriptor() gives one
 * descriptor, at index 0. Its functions cast the handle back to LV2UI and forward to it, and its
 * extension data offers only the idle interface that drives LV2UI::idle().
 */
#include <cstring>
#include <memory>
#include <string>

#include "adapters/lv2/LV2Identity.h"
#include "adapters/lv2/LV2UI.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/runner/TQEffectFactory.h"
#include "lv2/ui/ui.h"

// The UI's entry, in the plug-in's own binary (instance access hands the UI the plug-in object).

namespace {

LV2UI* uiOf(LV2UI_Handle handle) {
    return static_cast<LV2UI*>(handle);
}

LV2UI_Handle instantiateUI(const LV2UI_Descriptor*, const char*, const char* bundlePath,
                           LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                           const LV2_Feature* const* features) {
    // A null from create() reaches the host as a null handle, meaning the UI could not be made.
    return LV2UI::create(bundlePath, write, controller, widget, features);
}

void cleanupUI(LV2UI_Handle handle) {
    delete uiOf(handle);
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    uiOf(handle)->portEvent(port, size, format, buffer);
}

int idleUI(LV2UI_Handle handle) {
    return uiOf(handle)->idle();
}

const void* uiExtensionData(const char* uri) {
    // Static, so the pointer handed to the host stays valid for the library's lifetime.
    static const LV2UI_Idle_Interface idleInterface{idleUI};
    if (uri != nullptr && std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idleInterface;
    return nullptr;
}

const std::string& uiURI() {
    // Computed once, by building a throwaway product effect; it is empty when the effect cannot be
    // made.
    static const std::string uri = [] {
        std::unique_ptr<TQEffectInterface> effect(TQCreateProductEffect());
        return effect != nullptr ? LV2Identity::uiURI(*effect) : std::string();
    }();
    return uri;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    static const LV2UI_Descriptor descriptor{uiURI().c_str(), instantiateUI, cleanupUI, portEvent,
                                             uiExtensionData};
    // The descriptor keeps c_str() of the static string. An empty URI or any index other than 0
    // gives no descriptor.
    if (index != 0 || descriptor.URI[0] == '\0') return nullptr;
    return &descriptor;
}
