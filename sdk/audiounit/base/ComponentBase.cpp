/*
 * Asks the system for the component behind this instance and reports its description, and holds
 * the single process-wide recursive lock that serializes instance construction.
 */
#include "sdk/audiounit/base/ComponentBase.h"

OSStatus ComponentBase::GetComponentDescription(AudioComponentDescription& outDescription) const {
    AudioComponent component = AudioComponentInstanceGetComponent(mComponentInstance);
    if (component == nullptr) return kAudio_ParamError;
    return AudioComponentGetDescription(component, &outDescription);
}

std::recursive_mutex& ComponentBase::InstanceLock() {
    static std::recursive_mutex lock;
    return lock;
}
