// The view factory class, exported under its name as the Linux stand-in looks classes up.
// Compiled into the bundle's binary only.

#include "adapters/audiounit/AUAdapterViewFactory.h"

// The name is AUAdapterViewFactory::kClassName.
extern "C" __attribute__((visibility("default"))) AUCocoaUIBase* VMC_VIEW_FACTORY_CLASS() {
    return AUAdapterViewFactory::create();
}
