/*
 * Supplies the in-process units that the view tests open: a plain effect that is no adapter, and
 * an adapter whose editor comes from shared test settings. Each component is registered on first
 * use through a function-local static, so it is registered once per process. TestUnit creates an
 * instance of a component and disposes it, and also fetches the adapter object through the adapter
 * property.
 */
#include "ViewUnits.h"

#include <gtest/gtest.h>

#include "sdk/audiounit/base/AUEffectBase.h"
#include "sdk/audiounit/base/AUPlugInDispatch.h"

namespace {

class PlainUnit : public AUEffectBase {
public:
    // CreateElements is called in the constructor so the plain unit has its elements before any
    // host call.
    explicit PlainUnit(AudioComponentInstance instance) : AUEffectBase(instance, true) { CreateElements(); }
};

AudioComponent registerComponent(OSType subtype, const char* name, AudioComponentFactoryFunction factory) {
    // Only the subtype tells the two test components apart; type and manufacturer are shared.
    const AudioComponentDescription description{kAudioUnitType_MusicEffect, subtype, 0x54657374, 0, 0};
    CFStringRef cfName = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    AudioComponent component = AudioComponentRegister(&description, cfName, 1, factory);
    CFRelease(cfName);
    return component;
}

} // namespace

TestEditorSettings& testEditorSettings() {
    // One settings object serves every test; the fixture sets it before and resets it after each
    // test.
    static TestEditorSettings settings;
    return settings;
}

TQEditorInterface* TestEditorAdapter::createEditor() {
    const TestEditorSettings& settings = testEditorSettings();
    // With no log set, the unit gets no editor at all.
    if (settings.log == nullptr) return nullptr;
    return new LoggingEditor(getEffect(), *settings.log, settings.width, settings.height, settings.scale);
}

AudioComponent testEditorComponent() {
    // Static initialisation runs the registration once, even across many tests.
    static const AudioComponent component =
        registerComponent(0x76547345, "Test: editor adapter", &AUPlugInFactory<TestEditorAdapter>::Create);
    return component;
}

AudioComponent plainComponent() {
    static const AudioComponent component =
        registerComponent(0x76547350, "Test: plain unit", &AUPlugInFactory<PlainUnit>::Create);
    return component;
}

TestUnit::TestUnit(AudioComponent component) {
    EXPECT_EQ(AudioComponentInstanceNew(component, &unit_), noErr);
}

void TestUnit::dispose() {
    // The handle is cleared so that a later dispose or the destructor does nothing.
    if (unit_ != nullptr) AudioComponentInstanceDispose(unit_);
    unit_ = nullptr;
}

AUAdapter* TestUnit::adapter() const {
    AUAdapter* adapter = nullptr;
    UInt32 size = sizeof adapter;
    // Gives null when the unit does not answer the property, as with the plain unit.
    if (AudioUnitGetProperty(unit_, AUAdapter::kAdapterObjectProperty, kAudioUnitScope_Global, 0, &adapter,
                             &size) != noErr)
        return nullptr;
    return adapter;
}
