// The component's exported entry points (the bundle's registration names the version 2
// factory). Compiled into the bundle's binary only.

#include "adapters/audiounit/AUAdapter.h"
#include "sdk/audiounit/base/AUPlugInDispatch.h"

#define AU_ADAPTER_EXPORT extern "C" __attribute__((visibility("default")))

AU_ADAPTER_EXPORT AudioComponentPlugInInterface* AUV2AdapterEntry(const AudioComponentDescription* inDesc) {
    return AUPlugInFactory<AUAdapter>::Create(inDesc);
}

AU_ADAPTER_EXPORT ComponentResult AUAdapterEntry(ComponentParameters* params, void* storage) {
    return AUClassicEntry<AUAdapter>(params, storage);
}
