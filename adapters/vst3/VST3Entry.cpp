/*
 * Publishes the module's one plug-in factory. GetPluginFactory builds it once, taking the vendor,
 * name and product page from a product effect made only to read them. It registers one audio
 * effect class, whose instances VST3Effect::create makes. Later calls return the same factory with
 * its reference count raised.
 */
#include <memory>
#include <string>

#include "VmcVersion.h"
#include "adapters/vst3/VST3Effect.h"
#include "framework/effect/TQEffectInterface.h"
#include "framework/runner/TQEffectFactory.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "public.sdk/source/main/pluginfactory.h"

// The module's entry: the factory with the one audio effect class. ModuleEntry and ModuleExit come
// from the SDK (linuxmain.cpp) and call these two.

bool InitModule() {
    return true;
}

bool DeinitModule() {
    return true;
}

namespace {

struct FactoryTexts {
    std::string vendor;
    std::string url;
    std::string name;
};

const FactoryTexts& factoryTexts() {
    // Built once per process, on first use. The effect made here exists only to read its texts,
    // and the unique_ptr destroys it when the lambda ends.
    static const FactoryTexts texts = [] {
        FactoryTexts made;
        std::unique_ptr<TQEffectInterface> effect(TQCreateProductEffect());
        // With no effect, every text stays empty, and GetPluginFactory takes an empty name as the
        // sign to publish no factory.
        if (effect == nullptr) return made;
        made.vendor = effect->getVendorName();
        made.name = effect->getEffectName();
        // The buffer starts zeroed and the call is offered one byte less than it holds, so the
        // last byte stays zero.
        char url[256] = {};
        if (effect->getProductPageURL(url, 255)) made.url = url;
        return made;
    }();
    return texts;
}

} // namespace

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory() {
    using namespace Steinberg;
    if (gPluginFactory != nullptr) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    const FactoryTexts& texts = factoryTexts();
    // An empty name means the effect could not be made, so the host gets no factory at all.
    if (texts.name.empty()) return nullptr;
    const PFactoryInfo info(texts.vendor.c_str(), texts.url.c_str(), "", PFactoryInfo::kUnicode);
    gPluginFactory = new CPluginFactory(info);
    const PClassInfo2 effectClass(VST3Effect::kClassID.toTUID(), PClassInfo::kManyInstances,
                                  kVstAudioEffectClass, texts.name.c_str(), 0, Vst::PlugType::kFxDynamics,
                                  texts.vendor.c_str(), VMC_VERSION_TEXT, kVstVersionString);
    gPluginFactory->registerClass(&effectClass, VST3Effect::create);
    return gPluginFactory;
}
