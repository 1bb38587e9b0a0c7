/*
 * Connects the effect's calls to its host with the Audio Unit. Host name and version come from
 * what the host reported to the adapter, and the runner's interface is used when those are
 * missing. Automation and edit gestures become system parameter calls and events for the adapter's
 * component instance. Each call that takes an index checks it against the adapter's parameter
 * count before touching the system, so meter ids and stray indices go no further.
 */
#include "adapters/audiounit/AUAdapterHostInterface.h"

#include "adapters/audiounit/AUAdapter.h"
#include "sdk/audiounit/AudioUnitUtilities.h"

AUAdapterHostInterface::AUAdapterHostInterface(TQEffectRunner& runner, TQHostInterface* inner,
                                               AUAdapter* adapter)
    : TQRunnerHostInterface(runner, inner), adapter_(adapter) {}

bool AUAdapterHostInterface::inRange(int32_t index) const {
    // A null adapter counts as out of range, so no system call below is made without one.
    return adapter_ != nullptr && index >= 0 && index < adapter_->getNumParameters();
}

bool AUAdapterHostInterface::GetHostName(char* buffer, int32_t length) {
    // The buffer is taken to hold length bytes plus a terminator, hence length + 1. A name that
    // does not fit makes CFStringGetCString fail, and then the runner's answer is used instead.
    if (buffer != nullptr && length >= 0 && adapter_ != nullptr && adapter_->getHostName() != nullptr &&
        CFStringGetCString(adapter_->getHostName(), buffer, static_cast<CFIndex>(length) + 1,
                           kCFStringEncodingUTF8))
        return true;
    return TQRunnerHostInterface::GetHostName(buffer, length);
}

bool AUAdapterHostInterface::decodeHostVersion(UInt32 version, int32_t* major, int32_t* minor, int32_t* fix) {
    const UInt32 byte3 = (version >> 24) & 0xFF;
    const UInt32 byte2 = (version >> 16) & 0xFF;
    if (byte3 == 0 && byte2 == 0) return false;
    // Byte 3 is read as two decimal digits: 0x12030000 gives major 12, minor 0 and fix 3.
    if (major) *major = static_cast<int32_t>((byte3 >> 4) * 10 + (byte3 & 0x0F));
    if (minor) *minor = static_cast<int32_t>(byte2 >> 4);
    if (fix) *fix = static_cast<int32_t>(byte2 & 0x0F);
    return true;
}

void AUAdapterHostInterface::GetHostVersion(int32_t* major, int32_t* minor, int32_t* fix) {
    // If the top two bytes of the version word are both zero, the runner's version is used.
    if (adapter_ != nullptr && decodeHostVersion(adapter_->getHostVersion(), major, minor, fix)) return;
    TQRunnerHostInterface::GetHostVersion(major, minor, fix);
}

void AUAdapterHostInterface::AutomateParameter(int32_t index, float normalisedValue) {
    if (!inRange(index)) return;
    const AudioUnitParameter parameter{adapter_->GetComponentInstance(),
                                       static_cast<AudioUnitParameterID>(index), kAudioUnitScope_Global, 0};
    // The normalised value is turned into the host's value range before it goes to the system,
    // which passes the change on to the instance's listeners.
    AUParameterSet(nullptr, nullptr, &parameter, adapter_->toHostValue(index, normalisedValue), 0);
}

void AUAdapterHostInterface::notifyGesture(UInt32 eventType, int32_t index) {
    AudioUnitEvent event{};
    event.mEventType = eventType;
    event.mArgument.mParameter = {adapter_->GetComponentInstance(), static_cast<AudioUnitParameterID>(index),
                                  kAudioUnitScope_Global, 0};
    AUEventListenerNotify(nullptr, nullptr, &event);
}

void AUAdapterHostInterface::BeginEdit(int32_t index) {
    // The effect hears the start of the gesture before the host does, and in EndEdit the host
    // hears the end first, so the effect's edit encloses the host's gesture.
    if (TQEffectInterface* effect = getEffect()) effect->beginEdit(index);
    if (inRange(index)) notifyGesture(kAudioUnitEvent_BeginParameterChangeGesture, index);
}

void AUAdapterHostInterface::EndEdit(int32_t index) {
    if (inRange(index)) notifyGesture(kAudioUnitEvent_EndParameterChangeGesture, index);
    if (TQEffectInterface* effect = getEffect()) effect->endEdit(index);
}

void AUAdapterHostInterface::ParameterChanged(int32_t index) {
    // Out-of-range indices are dropped here, so the adapter's own check is only a second line of
    // defence.
    if (inRange(index)) adapter_->parameterChangedByEffect(index);
}
