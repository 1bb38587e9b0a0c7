/*
 * Maps the unit's global parameter ids onto the effect: ids below numParameters_ are the effect's
 * parameters, and the next numMeters_ ids are its read-only output meters. A host write turns the
 * host value into a normalised one and sets it on the effect inside HostWriteScope. That scope
 * records the writing thread and parameter so that parameterChangedByEffect can skip sending the
 * write back to the host. Parameter info and value strings describe stepped parameters by step
 * index and all others as 0 to 1. Display text comes from the effect or, failing that, from
 * displayEffect_.
 */
#include <cmath>
#include <cstring>

#include "adapters/audiounit/AUAdapter.h"
#include "framework/base/TQCheck.h"
#include "framework/runner/TQHostValue.h"
#include "sdk/audiounit/AudioUnitUtilities.h"

namespace {

// The host-write guard. Host writes may come from the render thread (automation, MIDI controllers),
// so the lock is only tried: a write that finds it busy goes through without the guard, and at worst
// the effect's echo of it reaches the listeners.
class HostWriteScope {
public:
    HostWriteScope(TQMutex& lock, std::atomic<pthread_t>& writer, std::atomic<int32_t>& lastHostSet,
                   int32_t id)
        : lock_(lock), writer_(writer), lastHostSet_(lastHostSet), held_(lock.tryLock()) {
        // Without the lock nothing is recorded, so any change the effect reports during this write
        // is announced as usual.
        if (!held_) return;
        lastHostSet_.store(id);
        writer_.store(pthread_self());
    }
    ~HostWriteScope() {
        if (!held_) return;
        // The host's write has gone through: later changes of the same parameter by the
        // effect are the effect's and reach the host.
        writer_.store(pthread_t{});
        lastHostSet_.store(-1);
        lock_.unlock();
    }
    HostWriteScope(const HostWriteScope&) = delete;
    HostWriteScope& operator=(const HostWriteScope&) = delete;

private:
    TQMutex& lock_;
    std::atomic<pthread_t>& writer_;
    std::atomic<int32_t>& lastHostSet_;
    // True only if tryLock succeeded; only then does the destructor clear the record and unlock.
    const bool held_;
};

} // namespace

float AUAdapter::toHostValue(int32_t index, float normalised) {
    return TQHostValue::fromNormalised(*effect_, index, normalised);
}

float AUAdapter::fromHostValue(int32_t index, float hostValue) {
    return TQHostValue::toNormalised(*effect_, index, hostValue);
}

OSStatus AUAdapter::GetParameter(AudioUnitParameterID inID, AudioUnitScope inScope,
                                 AudioUnitElement inElement, AudioUnitParameterValue& outValue) {
    if (inScope == kAudioUnitScope_Global) {
        if (inID < static_cast<UInt32>(numParameters_)) {
            const auto index = static_cast<int32_t>(inID);
            // A parameter with two or more steps reports its step index (0, 1 or 2 for three
            // steps), matching the Indexed or Boolean range given by GetParameterInfo; any other
            // parameter reports its normalised value.
            outValue = effect_->getParameterSteps(index) < 2
                           ? effect_->getParameter(index)
                           : static_cast<float>(effect_->getCurrentStep(index));
            return noErr;
        }
        if (inID < static_cast<UInt32>(numParameters_ + numMeters_)) {
            // Meter id numParameters_ + k reads output k.
            outValue = effect_->getOutputValue(static_cast<int32_t>(inID) - numParameters_);
            return noErr;
        }
    }
    // Other scopes, and global ids past the meters, go to the base class.
    return AUMIDIEffectBase::GetParameter(inID, inScope, inElement, outValue);
}

OSStatus AUAdapter::SetParameter(AudioUnitParameterID inID, AudioUnitScope inScope,
                                 AudioUnitElement inElement, AudioUnitParameterValue inValue,
                                 UInt32 inBufferOffsetInFrames) {
    if (inScope != kAudioUnitScope_Global)
        return AUMIDIEffectBase::SetParameter(inID, inScope, inElement, inValue, inBufferOffsetInFrames);
    // Meters are read-only, and no other id is the effect's.
    if (inID >= static_cast<UInt32>(numParameters_)) return kAudioUnitErr_InvalidParameter;
    AUElement* globals = Globals();
    if (globals == nullptr) return kAudioUnitErr_InvalidElement;
    const auto index = static_cast<int32_t>(inID);
    // The conversion happens before the lock is tried, so the scope covers only the effect's own
    // write.
    const float normalised = fromHostValue(index, inValue);
    {
        // The scope closes before the base class stores the value, so the record is already
        // cleared by then.
        HostWriteScope scope(*parameterLock_, hostWriteThread_, lastHostSetParameter_, index);
        // Any change the effect reports during this call, on this thread and for this index, is
        // not announced to the host; see parameterChangedByEffect.
        effect_->setParameter(index, normalised, true);
    }
    // The base class stores the host value, not the normalised one.
    return globals->SetParameter(inID, inValue);
}

void AUAdapter::parameterChangedByEffect(int32_t index) {
    TQ_CHECK_OR_RETURN(index >= 0 && index < numParameters_); // the host interface checked it
    // The host's own write is not echoed back to it.
    if (pthread_equal(hostWriteThread_.load(), pthread_self()) != 0 && index == lastHostSetParameter_.load())
        return;
    announceValueChange(index);
}

void AUAdapter::announceValueChange(int32_t index) {
    AudioUnitEvent event{};
    event.mEventType = kAudioUnitEvent_ParameterValueChange;
    event.mArgument.mParameter = {GetComponentInstance(), static_cast<AudioUnitParameterID>(index),
                                  kAudioUnitScope_Global, 0};
    AUEventListenerNotify(nullptr, nullptr, &event);
}

OSStatus AUAdapter::GetParameterInfo(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                     AudioUnitParameterInfo& outParameterInfo) {
    if (inScope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
    if (inParameterID >= static_cast<UInt32>(numParameters_ + numMeters_))
        return kAudioUnitErr_InvalidParameter;
    const auto id = static_cast<int32_t>(inParameterID);
    // Ids from numParameters_ up to numParameters_ + numMeters_ - 1 are meters.
    const bool meter = id >= numParameters_;

    AudioUnitParameterInfo info{};
    char name[32] = {};
    if (meter)
        effect_->getOutputName(id - numParameters_, name, 31);
    else
        effect_->getParameterName(id, name, 31);
    // The name has at most 31 bytes and a terminator, and all 32 bytes go into the fixed-size name
    // field.
    std::memcpy(info.name, name, sizeof name);
    info.cfNameString = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
    if (info.cfNameString != nullptr)
        info.flags |= kAudioUnitParameterFlag_HasCFNameString | kAudioUnitParameterFlag_CFNameRelease;

    if (meter) {
        // Meters can be read but not written, range from 0 to 1 and have no default.
        info.flags |= kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_MeterReadOnly |
                      kAudioUnitParameterFlag_ValuesHaveStrings;
        info.unit = kAudioUnitParameterUnit_Generic;
        info.minValue = 0.0f;
        info.maxValue = 1.0f;
        outParameterInfo = info;
        return noErr;
    }
    info.flags |= kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable |
                  kAudioUnitParameterFlag_IsElementMeta | kAudioUnitParameterFlag_ValuesHaveStrings;
    const int32_t steps = effect_->getParameterSteps(id);
    const float defaultValue = effect_->getParameterDefault(id);
    info.minValue = 0.0f;
    if (steps < 2) {
        info.unit = kAudioUnitParameterUnit_Generic;
        info.maxValue = 1.0f;
        info.defaultValue = defaultValue;
    } else {
        // Three or more steps make a list; two steps make a switch unless the effect marks the
        // parameter indexed. For example, 2 steps without kTQParameterIndexed give Boolean with a
        // range of 0 to 1, and 5 steps give Indexed with a range of 0 to 4.
        const bool list = steps > 2 || (effect_->getParameterFlags(id) & kTQParameterIndexed) != 0;
        info.unit = list ? kAudioUnitParameterUnit_Indexed : kAudioUnitParameterUnit_Boolean;
        info.maxValue = static_cast<float>(steps - 1);
        // The default is given as a step index, the same form GetParameter reports.
        info.defaultValue = static_cast<float>(effect_->valueToStep(id, defaultValue));
    }
    outParameterInfo = info;
    return noErr;
}

void AUAdapter::valueText(int32_t index, float normalised, char* buffer, int32_t maxLength) {
    buffer[0] = 0;
    // The effect's own text for the value is tried first; the buffer is cleared again because a
    // failed call may have written into it.
    if (effect_->getParameterDisplayWithUnitForValue(index, buffer, maxLength, normalised)) return;
    buffer[0] = 0;
    if (displayEffect_ == nullptr) return;
    // Otherwise the value is set on displayEffect_ and its display is read back, so the running
    // effect's value is not touched.
    displayEffect_->setParameter(index, normalised, false);
    displayEffect_->getParameterDisplayWithUnit(index, buffer, maxLength);
}

OSStatus AUAdapter::GetParameterValueStrings(AudioUnitScope inScope, AudioUnitParameterID inParameterID,
                                             CFArrayRef* outStrings) {
    if (inScope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
    // Meters and unknown ids have no value strings.
    if (inParameterID >= static_cast<UInt32>(numParameters_)) return kAudioUnitErr_InvalidProperty;
    const auto id = static_cast<int32_t>(inParameterID);
    // Stepped parameters only: those the host shows as a list or a switch.
    const int32_t steps = effect_->getParameterSteps(id);
    if (steps < 2) return kAudioUnitErr_InvalidProperty;
    // A null out-pointer only asks whether strings exist.
    if (outStrings == nullptr) return noErr;
    CFMutableArrayRef strings = CFArrayCreateMutable(kCFAllocatorDefault, steps, &kCFTypeArrayCallBacks);
    if (strings == nullptr) return kAudio_MemFullError;
    for (int32_t step = 0; step < steps; ++step) {
        char text[32];
        // Steps 0 to steps - 1 each become the text of the value they stand for, so 3 steps give 3
        // strings in step order, matching the indices GetParameter reports.
        valueText(id, effect_->stepToValue(id, step), text, 31);
        CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
        if (string == nullptr)
            string = CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
        CFArrayAppendValue(strings, string);
        CFRelease(string);
    }
    *outStrings = strings;
    // The caller receives the created array and releases it.
    return noErr;
}
