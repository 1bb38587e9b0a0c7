/*
 * Implements the shared test units and the helpers that register them in process and hold their
 * instances. Each registration takes the next subtype from a counter, so no two registrations
 * share a component. UnitHandle creates an instance on construction, keeps its status, and
 * disposes of it on destruction.
 */
#include "TestUnits.h"

#include <stdexcept>

// Shared by all instances; a test sets it before creating the unit that should publish it.
std::vector<AUChannelInfo> PassThroughUnit::sChannelPairs;
std::vector<MidiUnit::Event> MidiUnit::sEvents;

PassThroughUnit::PassThroughUnit(AudioComponentInstance instance, bool inPlace)
    : AUEffectBase(instance, inPlace) {
    CreateElements();
    Globals()->UseIndexedParameters(3);
}

UInt32 PassThroughUnit::SupportedNumChannels(const AUChannelInfo** outInfo) {
    // An empty list publishes a null pointer and a count of 0.
    if (outInfo != nullptr) *outInfo = sChannelPairs.empty() ? nullptr : sChannelPairs.data();
    return static_cast<UInt32>(sChannelPairs.size());
}

template <Raise kind> void RaisingUnit<kind>::PostConstructor() {
    // The base step runs first, so each kind raises only after the base's own setup.
    AUEffectBase::PostConstructor();
    switch (kind) {
    case Raise::Status:
        AUThrowStatus(kAudioUnitErr_InvalidElement);
    case Raise::OutOfMemory:
        throw std::bad_alloc();
    case Raise::Integer:
        throw static_cast<OSStatus>(42);
    case Raise::ShortInteger:
        throw static_cast<SInt16>(-7);
    case Raise::Other:
        throw std::runtime_error("anything else");
    }
}

// PostConstructor is defined in this file, so every kind used elsewhere is instantiated here.
template class RaisingUnit<Raise::Status>;
template class RaisingUnit<Raise::OutOfMemory>;
template class RaisingUnit<Raise::Integer>;
template class RaisingUnit<Raise::ShortInteger>;
template class RaisingUnit<Raise::Other>;

namespace {
// Incremented before each use, so registrations get consecutive subtypes starting one above this
// value.
OSType nextSubtype = 0x74300000; // 't0..'
}

AudioComponent registerV2(AudioComponentFactoryFunction factory, const char* name) {
    const AudioComponentDescription description{kAudioUnitType_Effect, ++nextSubtype, 0x54657374, 0, 0};
    CFStringRef cfName = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    AudioComponent component = AudioComponentRegister(&description, cfName, 1, factory);
    // The name was created here and is released once registration is done.
    CFRelease(cfName);
    return component;
}

AudioComponent registerClassic(ComponentRoutine entry, const char* name) {
    const AudioComponentDescription description{kAudioUnitType_Effect, ++nextSubtype, 0x54657374, 0, 0};
    CFStringRef cfName = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    AudioComponent component = AudioComponentRegisterClassicEntry(&description, cfName, 1, entry);
    CFRelease(cfName);
    return component;
}

UnitHandle::UnitHandle(AudioComponent component) {
    status = AudioComponentInstanceNew(component, &unit);
}

UnitHandle::~UnitHandle() {
    // Only a successful creation leaves a handle to dispose.
    if (unit != nullptr) AudioComponentInstanceDispose(unit);
}
