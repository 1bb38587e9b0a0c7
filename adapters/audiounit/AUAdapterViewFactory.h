#pragma once

#include "VmcVersion.h"
#include "sdk/appkit/AKCocoaViewFactory.h"

// The view factory the unit's Cocoa user interface property names. It has no state. The class name
// it is exported under carries the version, so that two versions of the bundle loaded at once keep
// apart.
class AUAdapterViewFactory : public AUCocoaUIBase {
public:
    static constexpr const char* kClassName = VMC_VIEW_FACTORY_CLASS_TEXT;
    // A new factory (one reference, for the caller).
    static AUCocoaUIBase* create() { return new AUAdapterViewFactory(); }

    uint32_t interfaceVersion() override { return 0; }
    CFStringRef description() override;
    NSView* uiViewForAudioUnit(AudioUnit unit, NSSize preferredSize, AKWindowID parentWindow) override;
};
