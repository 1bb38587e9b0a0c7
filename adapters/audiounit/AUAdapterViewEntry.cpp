// The view factory class, exported under its name as the Linux stand-in looks classes up.
// Compiled into the bundle's binary only.

#include "adapters/audiounit/AUAdapterViewFactory.h"

extern "C" __attribute__((visibility("default"))) AUCocoaUIBase* VelmoranMC_1_5_1_AUViewFactory() {
    // Before "::" only the class is found, not this function of the same name.
    return VelmoranMC_1_5_1_AUViewFactory::create();
}
