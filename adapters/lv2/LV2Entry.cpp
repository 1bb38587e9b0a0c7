/*
 * Exports lv2_descriptor, which answers one descriptor per variant: stereo at index 0, mono at 1.
 * Each callback casts the host's handle back to the LV2Plugin that instantiate created and
 * forwards the call to it; cleanup deletes it. Only the state extension is offered.
 */
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "adapters/lv2/LV2Identity.h"
#include "adapters/lv2/LV2Plugin.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/runner/TQEffectFactory.h"
#include "lv2/core/lv2.h"
#include "lv2/state/state.h"

// The plug-in binary's entry: one descriptor per variant.

namespace {

LV2Plugin* pluginOf(LV2_Handle instance) {
    return static_cast<LV2Plugin*>(instance);
}

// One instantiation per variant, so the descriptor's function pointer alone fixes the variant.
template <LV2Identity::Variant variant>
LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char* bundlePath,
                       const LV2_Feature* const* features) {
    return LV2Plugin::create(variant, rate, bundlePath, features);
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) {
    pluginOf(instance)->connectPort(port, data);
}

void activate(LV2_Handle instance) {
    pluginOf(instance)->activate();
}

void run(LV2_Handle instance, uint32_t frames) {
    pluginOf(instance)->run(frames);
}

void deactivate(LV2_Handle instance) {
    pluginOf(instance)->deactivate();
}

// The plug-in belongs to the host's handle from instantiate until cleanup.
void cleanup(LV2_Handle instance) {
    delete pluginOf(instance);
}

LV2_State_Status save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
                      const LV2_Feature* const*) {
    return pluginOf(instance)->save(store, handle);
}

LV2_State_Status restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                         uint32_t, const LV2_Feature* const*) {
    return pluginOf(instance)->restore(retrieve, handle);
}

// Any other URI, or a null one, yields null.
const void* extensionData(const char* uri) {
    static const LV2_State_Interface state{save, restore};
    if (uri != nullptr && std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
    return nullptr;
}

// The URIs come from the effect; asked once.
const std::string& uriOf(LV2Identity::Variant variant) {
    // A temporary effect is created once to read both URIs. If it cannot be created, both stay
    // empty.
    static const std::array<std::string, LV2Identity::kVariants> uris = [] {
        std::unique_ptr<TQEffectInterface> effect(TQCreateProductEffect());
        if (effect == nullptr) return std::array<std::string, LV2Identity::kVariants>{};
        return std::array<std::string, LV2Identity::kVariants>{
            LV2Identity::pluginURI(*effect, LV2Identity::Variant::Stereo),
            LV2Identity::pluginURI(*effect, LV2Identity::Variant::Mono)};
    }();
    return uris[variant == LV2Identity::Variant::Stereo ? 0 : 1];
}

} // namespace

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    // The URI pointers point into uriOf's static strings, which last as long as the descriptors.
    static const LV2_Descriptor descriptors[LV2Identity::kVariants] = {
        {uriOf(LV2Identity::Variant::Stereo).c_str(), instantiate<LV2Identity::Variant::Stereo>, connectPort,
         activate, run, deactivate, cleanup, extensionData},
        {uriOf(LV2Identity::Variant::Mono).c_str(), instantiate<LV2Identity::Variant::Mono>, connectPort,
         activate, run, deactivate, cleanup, extensionData},
    };
    // An empty URI hides the descriptor, so a failed effect creation exports no plug-in.
    if (index >= LV2Identity::kVariants || descriptors[index].URI[0] == '\0') return nullptr;
    return &descriptors[index];
}
