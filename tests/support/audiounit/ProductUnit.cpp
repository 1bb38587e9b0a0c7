/*
 * Finds the product's component once per process and opens one instance of it for a test,
 * reporting a test failure instead of crashing when the component is absent. productComponent
 * scans the build folder and keeps the first component that matches the registration triple.
 * UnitInstance opens an instance from that component, and dispose closes it; the destructor calls
 * dispose again without harm.
 */
#include "audiounit/ProductUnit.h"

AudioComponent productComponent() {
    // The lambda runs only once, and a null result is kept as well, so a later call never scans
    // again.
    static const AudioComponent component = [] {
        AudioComponentRegistryScanFolder(VMC_COMPONENTS_DIR);
        const AudioComponentDescription description{kProductType, kProductSubtype, kProductManufacturer, 0,
                                                    0};
        return AudioComponentFindNext(nullptr, &description);
    }();
    return component;
}

UnitInstance::UnitInstance() {
    AudioComponent component = productComponent();
    if (component == nullptr) {
        ADD_FAILURE() << "the product's component is not registered";
        return;
    }
    EXPECT_EQ(AudioComponentInstanceNew(component, &unit_), noErr);
}

UnitInstance::~UnitInstance() {
    dispose();
}

OSStatus UnitInstance::dispose() {
    // The unit is null after a failed open or an earlier dispose, so the destructor's second call
    // just answers noErr.
    if (unit_ == nullptr) return noErr;
    const OSStatus status = AudioComponentInstanceDispose(unit_);
    unit_ = nullptr;
    return status;
}

AUAdapter* UnitInstance::adapter() const {
    AUAdapter* adapter = nullptr;
    UInt32 size = sizeof adapter;
    EXPECT_EQ(AudioUnitGetProperty(unit_, AUAdapter::kAdapterObjectProperty, kAudioUnitScope_Global, 0,
                                   &adapter, &size),
              noErr);
    return adapter;
}
