/*
 * Answers the unit's global-scope properties and refuses every other scope. These cover latency
 * and tail time, bypass, in-place processing, the editor view location, and parameter text
 * conversion in both directions. Three private ids give the adapter object, the stage gains and
 * the info report. GetPropertyInfo, GetProperty and SetProperty share one list of ids. Values pass
 * through the untyped data pointers by memcpy, so the alignment of the host's buffer does not
 * matter. Setting the host identifier keeps a retained host name and the version, which the host
 * interface reads later.
 */
#include <dlfcn.h>

#include <cstring>
#include <string>

#include "VmcVersion.h"
#include "adapters/audiounit/AUAdapter.h"
#include "adapters/audiounit/AUAdapterHostInterface.h"
#include "framework/info/TQInfoReport.h"

namespace {

template <typename T> T readValue(const void* data) {
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

template <typename T> void writeValue(void* data, const T& value) {
    std::memcpy(data, &value, sizeof(T));
}

float sanitisedNormalised(float value) {
    // NaN and negative values become 0, and values above 1 become 1.
    if (!(value >= 0.0f)) return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

// The class the editor view's factory registers under; it carries the version so that two
// versions of the bundle loaded at once keep their classes apart.
constexpr const char* kViewFactoryClassName = VMC_VIEW_FACTORY_CLASS_TEXT;

// The text as UTF-8, cut to at most maxBytes bytes on a character boundary.
void utf8Prefix(CFStringRef string, char* buffer, size_t maxBytes) {
    buffer[0] = 0;
    // room is the worst-case byte count for the string's length; one more byte is added for the
    // terminator.
    const CFIndex room = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8);
    if (room == kCFNotFound || room < 0) return;
    std::string whole(static_cast<size_t>(room) + 1, '\0');
    if (!CFStringGetCString(string, whole.data(), static_cast<CFIndex>(whole.size()), kCFStringEncodingUTF8))
        return;
    size_t length = std::strlen(whole.c_str());
    if (length > maxBytes) {
        length = maxBytes;
        // A byte of the form 10xxxxxx continues a character, and backing up past such bytes stops
        // at the start of the character that was cut. For example, a two-byte character at bytes
        // 30 and 31 with maxBytes 31 leaves 30 bytes.
        while (length > 0 && (static_cast<unsigned char>(whole[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(buffer, whole.data(), length);
    buffer[length] = 0;
}

// An address inside this binary, to find the file it was loaded from.
void imageMarker() {}

} // namespace

OSStatus AUAdapter::GetPropertyInfo(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement,
                                    UInt32& outDataSize, bool& outWritable) {
    if (inScope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidProperty;
    // Only bypass and in-place processing can be written.
    outWritable = false;
    switch (inID) {
    case kAudioUnitProperty_Latency:
    case kAudioUnitProperty_TailTime:
        outDataSize = sizeof(Float64);
        return noErr;
    case kAudioUnitProperty_BypassEffect:
        // An effect that declares kTQFeatureNoBypass has no bypass property at all, here and in
        // GetProperty and setBypassProperty.
        if ((effect_->getFeatureFlags() & kTQFeatureNoBypass) != 0) return kAudioUnitErr_InvalidProperty;
        outDataSize = sizeof(UInt32);
        outWritable = true;
        return noErr;
    case kAudioUnitProperty_InPlaceProcessing:
        outDataSize = sizeof(UInt32);
        outWritable = true;
        return noErr;
    case kAudioUnitProperty_CocoaUI:
        outDataSize = sizeof(AudioUnitCocoaViewInfo);
        return noErr;
    case kAudioUnitProperty_ParameterStringFromValue:
        outDataSize = sizeof(AudioUnitParameterStringFromValue);
        return noErr;
    case kAudioUnitProperty_ParameterValueFromString:
        outDataSize = sizeof(AudioUnitParameterValueFromString);
        return noErr;
    // The private ids report the sizes of what GetProperty writes for them.
    case kAdapterObjectProperty:
        outDataSize = sizeof(AUAdapter*);
        return noErr;
    case kStageGainsProperty:
        outDataSize = sizeof(AUAdapterStageGains);
        return noErr;
    case kInfoReportProperty:
        outDataSize = sizeof(CFStringRef);
        return noErr;
    default:
        return kAudioUnitErr_InvalidProperty;
    }
}

OSStatus AUAdapter::GetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement,
                                void* outData) {
    if (inScope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidProperty;
    switch (inID) {
    case kAudioUnitProperty_Latency:
        writeValue(outData, GetLatency());
        return noErr;
    case kAudioUnitProperty_TailTime:
        writeValue(outData, GetTailTime());
        return noErr;
    case kAudioUnitProperty_BypassEffect:
        if ((effect_->getFeatureFlags() & kTQFeatureNoBypass) != 0) return kAudioUnitErr_InvalidProperty;
        writeValue(outData, static_cast<UInt32>(IsBypassEffect() ? 1 : 0));
        return noErr;
    case kAudioUnitProperty_InPlaceProcessing:
        writeValue(outData, static_cast<UInt32>(ProcessesInPlace() ? 1 : 0));
        return noErr;
    case kAudioUnitProperty_CocoaUI: {
        AudioUnitCocoaViewInfo info{};
        // The info is written only on success, so a failure leaves the host's buffer as it was.
        const OSStatus status = getCocoaViewInfo(info);
        if (status == noErr) writeValue(outData, info);
        return status;
    }
    case kAudioUnitProperty_ParameterStringFromValue: {
        // The record comes in through outData with the id and an optional value, and the answer
        // goes back in the same record.
        auto record = readValue<AudioUnitParameterStringFromValue>(outData);
        // Meter ids are accepted here, unlike for ValueFromString.
        if (record.inParamID >= static_cast<UInt32>(numParameters_ + numMeters_))
            return kAudioUnitErr_InvalidParameter;
        const auto id = static_cast<int32_t>(record.inParamID);
        char text[32] = {};
        if (id < numParameters_) {
            // A given value is a host value and is normalised first; without one, the current
            // value is shown.
            const float value =
                record.inValue != nullptr ? fromHostValue(id, *record.inValue) : effect_->getParameter(id);
            valueText(id, value, text, 31);
        } else {
            // Meters already read from 0 to 1, so a given value is only clamped; 1.5 shows as 1.
            const float value = record.inValue != nullptr ? sanitisedNormalised(*record.inValue)
                                                          : effect_->getOutputValue(id - numParameters_);
            // A meter without display text gives an empty string.
            if (!effect_->getOutputDisplayWithUnitForValue(id - numParameters_, text, 31, value)) text[0] = 0;
        }
        record.outString = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
        if (record.outString == nullptr)
            record.outString = CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
        writeValue(outData, record);
        return noErr;
    }
    case kAudioUnitProperty_ParameterValueFromString: {
        auto record = readValue<AudioUnitParameterValueFromString>(outData);
        // Only parameters parse text, since meters are read-only.
        if (record.inParamID >= static_cast<UInt32>(numParameters_))
            return kAudioUnitErr_InvalidPropertyValue;
        if (record.inString == nullptr || CFGetTypeID(record.inString) != CFStringGetTypeID())
            return kAudioUnitErr_InvalidPropertyValue;
        const auto id = static_cast<int32_t>(record.inParamID);
        char text[32] = {};
        // At most 31 bytes of the text are parsed.
        utf8Prefix(record.inString, text, 31);
        const float parsed = effect_->parseParameterText(id, text);
        // A parsed value outside 0 to 1 is not used; the parameter's current value is returned
        // instead, so the host's setting stays where it is.
        const float value = parsed >= 0.0f && parsed <= 1.0f ? parsed : effect_->getParameter(id);
        record.outValue = toHostValue(id, value);
        writeValue(outData, record);
        return noErr;
    }
    case kAdapterObjectProperty:
        // The pointer itself is copied into the host's buffer.
        writeValue(outData, this);
        return noErr;
    case kStageGainsProperty:
        writeValue(outData, stageGains());
        return noErr;
    case kInfoReportProperty: {
        CFStringRef report = copyInfoReport();
        // A failed string creation is reported as an error, never as a null reference.
        if (report == nullptr) return kAudioUnitErr_InvalidPropertyValue;
        writeValue(outData, report);
        return noErr;
    }
    default:
        return kAudioUnitErr_InvalidProperty;
    }
}

OSStatus AUAdapter::SetProperty(AudioUnitPropertyID inID, AudioUnitScope inScope, AudioUnitElement,
                                const void* inData, UInt32 inDataSize) {
    if (inScope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidProperty;
    switch (inID) {
    case kAudioUnitProperty_BypassEffect:
        return setBypassProperty(inData, inDataSize);
    case kAudioUnitProperty_InPlaceProcessing:
        if (inDataSize < sizeof(UInt32)) return kAudioUnitErr_InvalidPropertyValue;
        SetProcessesInPlace(readValue<UInt32>(inData) != 0);
        return noErr;
    case kAudioUnitProperty_AUHostIdentifier:
        return setHostIdentifier(inData, inDataSize);
    case kAudioUnitProperty_Latency:
    case kAudioUnitProperty_TailTime:
    case kAudioUnitProperty_CocoaUI:
    case kAudioUnitProperty_ParameterStringFromValue:
    case kAudioUnitProperty_ParameterValueFromString:
    case kAdapterObjectProperty:
    case kStageGainsProperty:
    case kInfoReportProperty:
        // Known read-only ids report not-writable rather than unknown.
        return kAudioUnitErr_PropertyNotWritable;
    default:
        return kAudioUnitErr_InvalidProperty;
    }
}

OSStatus AUAdapter::setBypassProperty(const void* inData, UInt32 inDataSize) {
    if ((effect_->getFeatureFlags() & kTQFeatureNoBypass) != 0) return kAudioUnitErr_InvalidProperty;
    if (inDataSize < sizeof(UInt32)) return kAudioUnitErr_InvalidPropertyValue;
    const bool bypass = readValue<UInt32>(inData) != 0;
    // Setting the current state again does nothing, so no reset happens.
    if (bypass == IsBypassEffect()) return noErr;
    // Leaving bypass on an initialized unit resets the runner first, so processing starts again
    // from a reset runner.
    if (!bypass && IsInitialized()) Reset(kAudioUnitScope_Global, 0);
    SetBypassEffect(bypass);
    return noErr;
}

bool AUAdapter::IsBypassEffect() {
    return AUMIDIEffectBase::IsBypassEffect();
}

void AUAdapter::SetBypassEffect(bool inFlag) {
    // The effect learns the new state before the base class records it.
    effect_->setBypassed(inFlag);
    AUMIDIEffectBase::SetBypassEffect(inFlag);
}

OSStatus AUAdapter::setHostIdentifier(const void* inData, UInt32 inDataSize) {
    if (inDataSize < sizeof(AUHostVersionIdentifier)) return kAudioUnitErr_InvalidPropertyValue;
    const auto identifier = readValue<AUHostVersionIdentifier>(inData);
    if (identifier.hostName != nullptr && CFGetTypeID(identifier.hostName) != CFStringGetTypeID())
        return kAudioUnitErr_InvalidPropertyValue;
    // The new name is retained before the old one is released, so setting the same string again
    // keeps it alive.
    if (identifier.hostName != nullptr) CFRetain(identifier.hostName);
    if (hostName_ != nullptr) CFRelease(hostName_);
    hostName_ = identifier.hostName;
    hostVersion_ = identifier.hostVersion;
    return noErr;
}

AUAdapterStageGains AUAdapter::stageGains() const {
    auto gain = [this](int32_t index) {
        const float value = effect_->getOutputValueRaw(index);
        // For example, 0 and 1.2 both read as 1, while 0.5 stays 0.5.
        return value > 0.0f && value <= 1.0f ? value : 1.0f;
    };
    AUAdapterStageGains gains{};
    for (int32_t k = 0; k < 2; ++k) {
        // Channel c of each stage is read from output kTQOutputStage1Gain + c or
        // kTQOutputStage2Gain + c.
        gains.stage1[k] = gain(kTQOutputStage1Gain + k);
        gains.stage2[k] = gain(kTQOutputStage2Gain + k);
    }
    return gains;
}

CFStringRef AUAdapter::copyInfoReport() const {
    // The buffer has one byte more than the report limit, for the terminator, and starts zeroed,
    // so it gives an empty string if nothing is written.
    char report[kTQInfoReportMaxLength + 1] = {};
    TQPluginInfoReport(*effect_, hostInterface_.get(), TQCurrentSystemFacts(), report,
                       kTQInfoReportMaxLength);
    return CFStringCreateWithCString(kCFAllocatorDefault, report, kCFStringEncodingUTF8);
}

OSStatus AUAdapter::getCocoaViewInfo(AudioUnitCocoaViewInfo& outInfo) {
    Dl_info image{};
    // dladdr on a function defined here finds the binary this code was loaded from, not the
    // host's.
    if (dladdr(reinterpret_cast<void*>(&imageMarker), &image) == 0 || image.dli_fname == nullptr)
        return kAudioUnitErr_InvalidPropertyValue;
    const std::string binaryPath = image.dli_fname;
    // The bundle is the path before the last "/Contents/MacOS/":
    // /x/Foo.component/Contents/MacOS/Foo gives /x/Foo.component.
    const size_t marker = binaryPath.rfind("/Contents/MacOS/");
    if (marker == std::string::npos) return kAudioUnitErr_InvalidPropertyValue;
    const std::string bundlePath = binaryPath.substr(0, marker);
    CFURLRef location = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bundlePath.c_str()),
        static_cast<CFIndex>(bundlePath.size()), true);
    CFStringRef className =
        CFStringCreateWithCString(kCFAllocatorDefault, kViewFactoryClassName, kCFStringEncodingUTF8);
    // Both references are needed; whichever one was created is released.
    if (location == nullptr || className == nullptr) {
        if (location != nullptr) CFRelease(location);
        if (className != nullptr) CFRelease(className);
        return kAudioUnitErr_InvalidPropertyValue;
    }
    outInfo.mCocoaAUViewBundleLocation = location;
    // Only the first class slot is filled, with the versioned factory class name.
    outInfo.mCocoaAUViewClass[0] = className;
    return noErr;
}
