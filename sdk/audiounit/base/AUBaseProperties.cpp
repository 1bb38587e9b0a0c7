/*
 * Routes Audio Unit property queries and writes through two layers. Each Dispatch method asks the
 * subclass hooks GetPropertyInfo, GetProperty or SetProperty first, and falls back to the Standard
 * methods only when the hook answers kAudioUnitErr_InvalidProperty. StandardGetPropertyInfo is the
 * one place that checks scope, element, size and writability. StandardGetProperty relies on those
 * checks having passed, and StandardSetProperty reruns them before it reads any value. Stream
 * format changes all pass through SetFormatOfElement, which raises the change notifications.
 * Values cross the caller's untyped buffers by memcpy, so those buffers need no particular
 * alignment.
 */
#include <cmath>
#include <cstring>

#include "sdk/audiounit/base/AUBase.h"

namespace {

// Copies exactly sizeof(T) bytes, so the caller must already know that many are readable;
// StandardSetProperty checks inDataSize against the reported size before any call.
template <typename T> T readValue(const void* data) {
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

// Writes sizeof(T) bytes unchecked; DispatchGetProperty has already refused buffers smaller than
// the size the info step reported.
template <typename T> void writeValue(void* data, const T& value) {
    std::memcpy(data, &value, sizeof(T));
}

// Only input and output scopes hold stream formats, so SampleRate and StreamFormat are refused in
// every other scope.
bool isIOScope(AudioUnitScope scope) {
    return scope == kAudioUnitScope_Input || scope == kAudioUnitScope_Output;
}

} // namespace

// The base hooks answer InvalidProperty for every ID, which the dispatchers read as "not handled
// here" and pass on to the standard layer; an override should answer the same for IDs it does not
// own.
OSStatus AUBase::GetPropertyInfo(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, UInt32&, bool&) {
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::GetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*) {
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::SetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, const void*, UInt32) {
    return kAudioUnitErr_InvalidProperty;
}

// Either out-pointer may be null, and on any error neither one is written.
OSStatus AUBase::DispatchGetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                         AudioUnitElement inElement, UInt32* outDataSize,
                                         Boolean* outWritable) {
    UInt32 size = 0;
    bool writable = false;
    OSStatus status = GetPropertyInfo(inID, inScope, inElement, size, writable);
    // Only InvalidProperty falls through; any other subclass error, such as InvalidScope, is final
    // and hides the standard handling.
    if (status == kAudioUnitErr_InvalidProperty)
        status = StandardGetPropertyInfo(inID, inScope, inElement, size, writable);
    if (status != noErr) return status;
    if (outDataSize != nullptr) *outDataSize = size;
    if (outWritable != nullptr) *outWritable = writable;
    return noErr;
}

OSStatus AUBase::DispatchGetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, void* outData, UInt32* ioDataSize) {
    if (ioDataSize == nullptr) return kAudio_ParamError;
    UInt32 size = 0;
    bool writable = false;
    // Remembers which layer reported the size, so the value is later read from that same layer and
    // matches the size.
    bool standard = false;
    OSStatus status = GetPropertyInfo(inID, inScope, inElement, size, writable);
    if (status == kAudioUnitErr_InvalidProperty) {
        standard = true;
        status = StandardGetPropertyInfo(inID, inScope, inElement, size, writable);
    }
    if (status != noErr) return status;
    // A null data pointer makes this a size query only: the size is reported and no value is
    // fetched.
    if (outData == nullptr) {
        *ioDataSize = size;
        return noErr;
    }
    // Less room than the value needs is refused rather than cut: a cut value could hold half
    // a pointer or leak an object the caller would have released.
    if (*ioDataSize < size) return kAudioUnitErr_InvalidPropertyValue;
    status = standard ? StandardGetProperty(inID, inScope, inElement, outData)
                      : GetProperty(inID, inScope, inElement, outData);
    // On success the caller's size shrinks to the exact size, e.g. offering 16 bytes for Latency
    // returns 8.
    if (status == noErr) *ioDataSize = size;
    return status;
}

OSStatus AUBase::DispatchSetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, const void* inData, UInt32 inDataSize) {
    // A null value is refused before either layer sees it; checking the size is left to the
    // handlers.
    if (inData == nullptr) return kAudioUnitErr_InvalidPropertyValue;
    const OSStatus status = SetProperty(inID, inScope, inElement, inData, inDataSize);
    if (status != kAudioUnitErr_InvalidProperty) return status;
    return StandardSetProperty(inID, inScope, inElement, inData, inDataSize);
}

OSStatus AUBase::StandardGetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                         AudioUnitElement inElement, UInt32& outDataSize, bool& outWritable) {
    // Cleared first so that every early return leaves the property reported as read-only.
    outWritable = false;
    // The first pass only enforces global scope for properties that exist once per unit; the
    // second pass computes sizes.
    switch (inID) {
    case kAudioUnitProperty_ClassInfo:
    case kAudioUnitProperty_FactoryPresets:
    case kAudioUnitProperty_Latency:
    case kAudioUnitProperty_TailTime:
    case kAudioUnitProperty_MaximumFramesPerSlice:
    case kAudioUnitProperty_HostCallbacks:
    case kAudioUnitProperty_PresentPreset:
    case kAudioUnitProperty_SupportedNumChannels:
    case kAudioUnitProperty_IconLocation:
        if (inScope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
        break;
    default:
        break;
    }

    switch (inID) {
    case kAudioUnitProperty_ClassInfo:
        // The state is passed as one property-list reference, so its size is a pointer; it is
        // writable because setting it restores state.
        outDataSize = sizeof(CFPropertyListRef);
        outWritable = true;
        return noErr;

    case kAudioUnitProperty_MakeConnection:
        if (inScope != kAudioUnitScope_Input) return kAudioUnitErr_InvalidScope;
        // Connections and callbacks attach to a concrete input bus, so a missing input element is
        // refused here rather than in the setter.
        if (GetInput(inElement) == nullptr) return kAudioUnitErr_InvalidElement;
        outDataSize = sizeof(AudioUnitConnection);
        outWritable = true;
        return noErr;

    case kAudioUnitProperty_SetRenderCallback:
        if (inScope != kAudioUnitScope_Input) return kAudioUnitErr_InvalidScope;
        if (GetInput(inElement) == nullptr) return kAudioUnitErr_InvalidElement;
        outDataSize = sizeof(AURenderCallbackStruct);
        outWritable = true;
        return noErr;

    case kAudioUnitProperty_SampleRate:
    case kAudioUnitProperty_StreamFormat:
        if (!isIOScope(inScope)) return kAudioUnitErr_InvalidScope;
        if (GetIOElement(inScope, inElement) == nullptr) return kAudioUnitErr_InvalidElement;
        outDataSize =
            inID == kAudioUnitProperty_SampleRate ? sizeof(Float64) : sizeof(AudioStreamBasicDescription);
        // Writability depends on the element, so the same property can be read-only on one bus and
        // writable on another.
        outWritable = StreamFormatWritable(inScope, inElement);
        return noErr;

    case kAudioUnitProperty_ParameterList: {
        if (GetScope(inScope) == nullptr) return kAudioUnitErr_InvalidScope;
        AUElement* element = GetElement(inScope, inElement);
        // A scope without this element reports size 0 instead of an error; e.g. 5 parameters of
        // 4-byte IDs report 20 bytes.
        outDataSize =
            element != nullptr
                ? static_cast<UInt32>(sizeof(AudioUnitParameterID) * element->GetNumberOfParameters())
                : 0;
        return noErr;
    }

    case kAudioUnitProperty_ParameterInfo:
        if (GetScope(inScope) == nullptr) return kAudioUnitErr_InvalidScope;
        outDataSize = sizeof(AudioUnitParameterInfo);
        return noErr;

    case kAudioUnitProperty_ParameterValueStrings: {
        // A null output makes this a probe, and its status decides whether the property exists at
        // all for this scope and element.
        const OSStatus status = GetParameterValueStrings(inScope, inElement, nullptr);
        if (status != noErr) return status;
        outDataSize = sizeof(CFArrayRef);
        return noErr;
    }

    case kAudioUnitProperty_ElementCount:
        if (GetScope(inScope) == nullptr) return kAudioUnitErr_InvalidScope;
        outDataSize = sizeof(UInt32);
        outWritable = BusCountWritable(inScope);
        return noErr;

    case kAudioUnitProperty_ElementName:
        // Tells a bad scope apart from a valid scope that lacks this element.
        if (GetElement(inScope, inElement) == nullptr)
            return GetScope(inScope) == nullptr ? kAudioUnitErr_InvalidScope : kAudioUnitErr_InvalidElement;
        outDataSize = sizeof(CFStringRef);
        outWritable = true;
        return noErr;

    case kAudioUnitProperty_Latency:
        outDataSize = sizeof(Float64);
        return noErr;

    case kAudioUnitProperty_TailTime:
        // Units without a tail do not expose TailTime at all.
        if (!SupportsTail()) return kAudioUnitErr_InvalidProperty;
        outDataSize = sizeof(Float64);
        return noErr;

    case kAudioUnitProperty_SupportedNumChannels: {
        // With null the call only counts entries; zero entries hide the property, and e.g. 3
        // entries of 4 bytes report 12.
        const UInt32 count = SupportedNumChannels(nullptr);
        if (count == 0) return kAudioUnitErr_InvalidProperty;
        outDataSize = static_cast<UInt32>(sizeof(AUChannelInfo) * count);
        return noErr;
    }

    case kAudioUnitProperty_MaximumFramesPerSlice:
        outDataSize = sizeof(UInt32);
        outWritable = true;
        return noErr;

    case kAudioUnitProperty_FactoryPresets: {
        // A null argument only probes whether presets exist; the array itself is fetched later in
        // StandardGetProperty.
        const OSStatus status = GetPresets(nullptr);
        if (status != noErr) return status;
        outDataSize = sizeof(CFArrayRef);
        return noErr;
    }

    case kAudioUnitProperty_HostCallbacks:
        outDataSize = sizeof(HostCallbackInfo);
        outWritable = true;
        return noErr;

    case kAudioUnitProperty_PresentPreset:
        outDataSize = sizeof(AUPreset);
        outWritable = true;
        return noErr;

    case kAudioUnitProperty_IconLocation: {
        // The copy is made only to learn whether an icon exists and is released at once; the
        // getter makes a fresh copy for the caller.
        CFURLRef location = CopyIconLocation();
        if (location == nullptr) return kAudioUnitErr_InvalidProperty;
        CFRelease(location);
        outDataSize = sizeof(CFURLRef);
        return noErr;
    }

    default:
        return kAudioUnitErr_InvalidProperty;
    }
}

// Runs only after StandardGetPropertyInfo has accepted the same ID, scope and element, so the
// element lookups below need no null checks.
OSStatus AUBase::StandardGetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, void* outData) {
    switch (inID) {
    case kAudioUnitProperty_ClassInfo: {
        CFPropertyListRef state = nullptr;
        // The saved state is written out only when SaveState succeeds, leaving the buffer
        // untouched on failure.
        const OSStatus status = SaveState(&state);
        if (status == noErr) writeValue(outData, state);
        return status;
    }
    // The info step reports these as writable, but reading them is refused.
    case kAudioUnitProperty_MakeConnection:
    case kAudioUnitProperty_SetRenderCallback:
        // Set-only.
        return kAudioUnitErr_InvalidProperty;

    case kAudioUnitProperty_SampleRate:
        writeValue(outData, GetIOElement(inScope, inElement)->GetStreamFormat().mSampleRate);
        return noErr;

    case kAudioUnitProperty_StreamFormat:
        writeValue(outData, GetIOElement(inScope, inElement)->GetStreamFormat());
        return noErr;

    case kAudioUnitProperty_ParameterList:
        // When the element is missing nothing is written and noErr is returned, matching the size
        // of 0 that the info step reported.
        if (AUElement* element = GetElement(inScope, inElement)) {
            const UInt32 count = element->GetNumberOfParameters();
            std::vector<AudioUnitParameterID> ids(count);
            element->GetParameterList(ids.data());
            std::memcpy(outData, ids.data(), sizeof(AudioUnitParameterID) * count);
        }
        return noErr;

    case kAudioUnitProperty_ParameterInfo: {
        AudioUnitParameterInfo info{};
        const OSStatus status = GetParameterInfo(inScope, inElement, info);
        if (status == noErr) writeValue(outData, info);
        return status;
    }

    case kAudioUnitProperty_ParameterValueStrings: {
        CFArrayRef strings = nullptr;
        const OSStatus status = GetParameterValueStrings(inScope, inElement, &strings);
        if (status == noErr) writeValue(outData, strings);
        return status;
    }

    case kAudioUnitProperty_ElementCount:
        writeValue(outData, GetScope(inScope)->GetNumberOfElements());
        return noErr;

    case kAudioUnitProperty_ElementName: {
        // The name is retained before it is handed out, so the caller gets its own reference to
        // release; an unnamed element reports PropertyNotInUse.
        CFStringRef name = GetElement(inScope, inElement)->GetName();
        if (name == nullptr) return kAudioUnitErr_PropertyNotInUse;
        CFRetain(name);
        writeValue(outData, name);
        return noErr;
    }

    case kAudioUnitProperty_Latency:
        writeValue(outData, GetLatency());
        return noErr;

    case kAudioUnitProperty_TailTime:
        writeValue(outData, GetTailTime());
        return noErr;

    case kAudioUnitProperty_SupportedNumChannels: {
        const AUChannelInfo* infos = nullptr;
        const UInt32 count = SupportedNumChannels(&infos);
        // Both checks are needed because the count and the table come from one call; the byte
        // count matches the info step's count times the entry size.
        if (count == 0 || infos == nullptr) return kAudioUnitErr_InvalidProperty;
        std::memcpy(outData, infos, sizeof(AUChannelInfo) * count);
        return noErr;
    }

    case kAudioUnitProperty_MaximumFramesPerSlice:
        writeValue(outData, mMaxFramesPerSlice);
        return noErr;

    case kAudioUnitProperty_FactoryPresets: {
        CFArrayRef presets = nullptr;
        const OSStatus status = GetPresets(&presets);
        if (status == noErr) writeValue(outData, presets);
        return status;
    }

    case kAudioUnitProperty_HostCallbacks:
        writeValue(outData, mHostCallbackInfo);
        return noErr;

    case kAudioUnitProperty_PresentPreset: {
        // The preset is copied and its name retained, so the caller's reference stays valid if the
        // current preset changes later.
        AUPreset preset = mCurrentPreset;
        if (preset.presetName != nullptr) CFRetain(preset.presetName);
        writeValue(outData, preset);
        return noErr;
    }

    case kAudioUnitProperty_IconLocation: {
        // The copy goes to the caller unreleased; only the info step releases its own probe copy.
        CFURLRef location = CopyIconLocation();
        if (location == nullptr) return kAudioUnitErr_InvalidProperty;
        writeValue(outData, location);
        return noErr;
    }

    default:
        return kAudioUnitErr_InvalidProperty;
    }
}

// The checks run in a fixed order: element exists, is writable, format is valid. A byte-identical
// format returns early, so no change or notification happens.
OSStatus AUBase::SetFormatOfElement(AudioUnitScope inScope, AudioUnitElement inElement,
                                    const AudioStreamBasicDescription& inNewFormat) {
    AUIOElement* element = GetIOElement(inScope, inElement);
    if (element == nullptr) return kAudioUnitErr_InvalidElement;
    if (!StreamFormatWritable(inScope, inElement)) return kAudioUnitErr_PropertyNotWritable;
    if (!ValidFormat(inScope, inElement, inNewFormat)) return kAudioUnitErr_FormatNotSupported;
    const AudioStreamBasicDescription previous = element->GetStreamFormat();
    if (std::memcmp(&previous, &inNewFormat, sizeof previous) == 0) return noErr;
    // Notifications are raised only after the subclass accepts the change; e.g. going from 44100
    // to 48000 Hz raises both StreamFormat and SampleRate, while changing only channels raises
    // StreamFormat alone.
    const OSStatus status = ChangeStreamFormat(inScope, inElement, previous, inNewFormat);
    if (status != noErr) return status;
    PropertyChanged(kAudioUnitProperty_StreamFormat, inScope, inElement);
    if (previous.mSampleRate != inNewFormat.mSampleRate)
        PropertyChanged(kAudioUnitProperty_SampleRate, inScope, inElement);
    return noErr;
}

OSStatus AUBase::StandardSetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope,
                                     AudioUnitElement inElement, const void* inData, UInt32 inDataSize) {
    UInt32 size = 0;
    bool writable = false;
    // Reuses the info checks, so scope, element and required size are validated once, in the same
    // way for get and set.
    const OSStatus infoStatus = StandardGetPropertyInfo(inID, inScope, inElement, size, writable);
    if (infoStatus != noErr) return infoStatus;
    // Older hosts pass a shorter host-callback record (see below).
    const UInt32 minimum = inID == kAudioUnitProperty_HostCallbacks ? sizeof(void*) : size;
    if (inDataSize < minimum) return kAudioUnitErr_InvalidPropertyValue;

    switch (inID) {
    case kAudioUnitProperty_ClassInfo:
        return RestoreState(readValue<CFPropertyListRef>(inData));

    case kAudioUnitProperty_MakeConnection: {
        const auto connection = readValue<AudioUnitConnection>(inData);
        AUInputElement* input = GetInput(inElement);
        // A null source unit means disconnect rather than connect.
        if (connection.sourceAudioUnit == nullptr)
            input->Disconnect();
        else
            input->SetConnection(connection);
        PropertyChanged(inID, inScope, inElement);
        return noErr;
    }

    case kAudioUnitProperty_SetRenderCallback: {
        const auto callback = readValue<AURenderCallbackStruct>(inData);
        GetInput(inElement)->SetInputCallback(callback.inputProc, callback.inputProcRefCon);
        PropertyChanged(inID, inScope, inElement);
        return noErr;
    }

    case kAudioUnitProperty_SampleRate: {
        const auto rate = readValue<Float64>(inData);
        // NaN, infinities, zero and negative rates are refused before the format is touched.
        if (!std::isfinite(rate) || rate <= 0.0) return kAudioUnitErr_InvalidPropertyValue;
        // Only the rate changes; the rest of the element's current format is kept and goes through
        // the same checks as a full format write.
        AudioStreamBasicDescription format = GetIOElement(inScope, inElement)->GetStreamFormat();
        format.mSampleRate = rate;
        return SetFormatOfElement(inScope, inElement, format);
    }

    case kAudioUnitProperty_StreamFormat:
        return SetFormatOfElement(inScope, inElement, readValue<AudioStreamBasicDescription>(inData));

    case kAudioUnitProperty_ElementCount: {
        // The bus count changes only where the unit allows it and only while uninitialized, since
        // buffers are sized at initialization.
        if (!writable) return kAudioUnitErr_PropertyNotWritable;
        if (IsInitialized()) return kAudioUnitErr_Initialized;
        const auto count = readValue<UInt32>(inData);
        // The count is capped at kMaxElementsPerScope before SetBusCount sees it.
        if (count > kMaxElementsPerScope) return kAudioUnitErr_InvalidPropertyValue;
        SetBusCount(inScope, count);
        PropertyChanged(inID, inScope, inElement);
        return noErr;
    }

    case kAudioUnitProperty_ElementName: {
        const auto name = readValue<CFStringRef>(inData);
        // Null clears the name; any object that is not a CFString is refused.
        if (name != nullptr && CFGetTypeID(name) != CFStringGetTypeID())
            return kAudioUnitErr_InvalidPropertyValue;
        GetElement(inScope, inElement)->SetName(name);
        PropertyChanged(inID, inScope, inElement);
        return noErr;
    }

    case kAudioUnitProperty_MaximumFramesPerSlice: {
        const auto frames = readValue<UInt32>(inData);
        // Allowed frames run from 1 to kMaxFramesPerSliceLimit; setting the current value returns
        // without calling SetMaxFramesPerSlice.
        if (frames == 0 || frames > kMaxFramesPerSliceLimit) return kAudioUnitErr_InvalidPropertyValue;
        if (frames == mMaxFramesPerSlice) return noErr;
        return SetMaxFramesPerSlice(frames);
    }

    case kAudioUnitProperty_HostCallbacks: {
        // Older hosts pass a shorter record; the missing callbacks are none.
        HostCallbackInfo info{};
        // Copies whichever is smaller, the record or what was given; e.g. an 8-byte record fills
        // only the first callback slot and the rest stay zeroed.
        std::memcpy(&info, inData, inDataSize < sizeof info ? inDataSize : sizeof info);
        mHostCallbackInfo = info;
        PropertyChanged(inID, inScope, inElement);
        return noErr;
    }

    case kAudioUnitProperty_PresentPreset: {
        const auto preset = readValue<AUPreset>(inData);
        if (preset.presetName != nullptr && CFGetTypeID(preset.presetName) != CFStringGetTypeID())
            return kAudioUnitErr_InvalidPropertyValue;
        const OSStatus status =
            preset.presetNumber >= 0 ? NewFactoryPresetSet(preset) : NewCustomPresetSet(preset);
        if (status == noErr) PropertyChanged(inID, inScope, inElement);
        return status;
    }

    default:
        // Every writable standard property has its own case above, so read-only ones such as
        // Latency end here and answer PropertyNotWritable.
        return writable ? kAudioUnitErr_InvalidProperty : kAudioUnitErr_PropertyNotWritable;
    }
}
