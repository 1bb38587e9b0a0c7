#pragma once

#include <mutex>

#include "sdk/audiounit/AudioComponent.h"

// The root of every unit: knows its component instance and takes part in the open and close
// steps of the entry points.
class ComponentBase {
public:
    explicit ComponentBase(AudioComponentInstance inInstance) : mComponentInstance(inInstance) {}
    virtual ~ComponentBase() = default;
    ComponentBase(const ComponentBase&) = delete;
    ComponentBase& operator=(const ComponentBase&) = delete;

    // Run by the entry point right after construction, under the instance lock.
    virtual void PostConstructor() {}
    // Run by the entry point right before destruction.
    virtual void PreDestructor() {}
    // The version the unit reports on the version call.
    virtual OSStatus Version() { return 0; }

    AudioComponentInstance GetComponentInstance() const { return mComponentInstance; }
    // Asks the system for this instance's component and its description.
    OSStatus GetComponentDescription(AudioComponentDescription& outDescription) const;

    // Instances of this binary are constructed one at a time.
    static std::recursive_mutex& InstanceLock();

private:
    AudioComponentInstance mComponentInstance;
};
