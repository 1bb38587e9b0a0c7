// The test bundle's binary: a pass-through effect behind a version 2 factory.
#include "TestUnits.h"

extern "C" __attribute__((visibility("default"))) AudioComponentPlugInInterface*
TestBundleFactory(const AudioComponentDescription* description) {
    return AUPlugInFactory<PassThroughUnit>::Create(description);
}
