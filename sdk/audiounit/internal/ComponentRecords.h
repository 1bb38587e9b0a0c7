#pragma once

// The registry's records of components and instances (inside the system library only).

#include <atomic>
#include <string>

#include "sdk/audiounit/Components.h"

struct OpaqueAudioComponent {
    AudioComponentDescription description{};
    std::string name;
    UInt32 version = 0;
    // Bundled components: binary and factory name, opened on the first instance.
    std::string bundlePath;
    std::string binaryPath;
    std::string factoryName;
    void* binaryHandle = nullptr;
    // Resolved factory (bundled after loading, or registered in-process).
    AudioComponentFactoryFunction factory = nullptr;
    ComponentRoutine classicEntry = nullptr;
};

// Instance records are never freed: a disposed record is kept (marked dead) and reused, so a
// stale handle in a host reads a valid record instead of freed memory.
struct ComponentInstanceRecord {
    static constexpr uint32_t kLive = 0x41554953; // 'AUIS'
    std::atomic<uint32_t> state{0};
    AudioComponent component = nullptr;
    AudioComponentPlugInInterface* plugIn = nullptr;
    ComponentRoutine classicEntry = nullptr;
    void* classicStorage = nullptr;

    bool isLive() const { return state.load(std::memory_order_acquire) == kLive; }
};

namespace AudioComponentRegistryInternal {
// True for a handle of a live instance (no lock: safe on the render thread).
inline bool isLiveInstance(AudioComponentInstance instance) {
    return instance != nullptr && instance->isLive();
}
} // namespace AudioComponentRegistryInternal
