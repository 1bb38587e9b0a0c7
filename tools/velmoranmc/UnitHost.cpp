/*
 * Hosts one instance of the compressor's audio unit for the command-line tool. open finds the
 * component in a named or default folder and creates the instance; the query methods then read its
 * parameters, presets and state, and prepare sets formats, the frame limit and the input callbacks
 * before initialising. render pulls one block at a time: it stores the input feeds in main_ and
 * key_, which feedInput reads through the callback's reference value, and copies the unit's output
 * into the caller's buffers. Failures go into a ToolError with an exit code and a message whose
 * status part comes from statusText.
 */
#include "tools/velmoranmc/UnitHost.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <set>

#include "adapters/audiounit/AUAdapterPrivateProperties.h"
#include "sdk/audiounit/AudioComponentRegistry.h"
#include "sdk/corefoundation/CoreFoundation.h"
#include "tools/velmoranmc/BundleCheck.h"
#include "tools/velmoranmc/CFText.h"
#include "tools/velmoranmc/FileIdentity.h"
#include "tools/velmoranmc/InstallLayout.h"
#include "tools/velmoranmc/StateChunk.h"

#ifndef VMC_BUILD_COMPONENTS_DIR
// Left empty, open has no build-tree folder to fall back on and searches the user's folder alone.
#define VMC_BUILD_COMPONENTS_DIR ""
#endif
#ifndef VMC_TOOL_VERSION
// With no version defined, hostVersionWord gives zero.
#define VMC_TOOL_VERSION 0
#endif

namespace velmoranmc {
namespace {

// Reads a fixed-size global property into out; a reply of another size is reported as an invalid
// value, so callers never use a partly filled T.
template <typename T>
OSStatus getGlobal(AudioUnit unit, AudioUnitPropertyID id, T& out, AudioUnitElement element = 0) {
    UInt32 size = sizeof(T);
    const OSStatus status = AudioUnitGetProperty(unit, id, kAudioUnitScope_Global, element, &out, &size);
    if (status == noErr && size != sizeof(T)) return kAudioUnitErr_InvalidPropertyValue;
    return status;
}

// The registry adds a bundle once per process: a folder that held components keeps them for later
// opens (the validator opens many instances).
bool scanFolderOnce(const std::string& folder) {
    // The set lives for the whole process; a folder whose scan returned zero is not recorded, so a
    // later call scans it again.
    static std::set<std::string> scanned;
    if (scanned.count(folder) != 0) return true;
    if (AudioComponentRegistryScanFolder(folder.c_str()) == 0) return false;
    scanned.insert(folder);
    return true;
}

// The host version word units decode: the major version in binary-coded decimal in byte 3, minor
// and fix in the two nibbles of byte 2. The build packs its version as major.minor.patch bytes.
constexpr UInt32 hostVersionWord(uint32_t packed) {
    // For 2.1.3 (packed 0x020103) the word is 0x02130000; major 12 gives 0x12 in the top byte, and
    // minor or fix above 15 keep only their low four bits.
    const uint32_t major = (packed >> 16) & 0xFF, minor = (packed >> 8) & 0xFF, fix = packed & 0xFF;
    return ((major / 10 % 10) << 28) | ((major % 10) << 24) | ((minor & 0xF) << 20) | ((fix & 0xF) << 16);
}

std::string fourCharCode(OSType code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((code >> shift) & 0xFF);
        // Bytes outside printable ASCII show as '?', so the text is always four printable
        // characters fit for a message.
        text.push_back(c >= 0x20 && c <= 0x7E ? c : '?');
    }
    return text;
}

} // namespace

// Always starts with "status" and the number; the codes listed below add their meaning in
// brackets, any other code stays bare.
std::string UnitHost::statusText(OSStatus status) {
    const char* meaning = nullptr;
    switch (status) {
    case kAudioUnitErr_InvalidProperty:
        meaning = "invalid property";
        break;
    case kAudioUnitErr_InvalidParameter:
        meaning = "invalid parameter";
        break;
    case kAudioUnitErr_InvalidElement:
        meaning = "invalid element";
        break;
    case kAudioUnitErr_NoConnection:
        meaning = "no input connection";
        break;
    case kAudioUnitErr_FailedInitialization:
        meaning = "initialisation failed";
        break;
    case kAudioUnitErr_TooManyFramesToProcess:
        meaning = "too many frames";
        break;
    case kAudioUnitErr_InvalidFile:
        meaning = "the unit refused the state";
        break;
    case kAudioUnitErr_FormatNotSupported:
        meaning = "format not supported";
        break;
    case kAudioUnitErr_Uninitialized:
        meaning = "not initialised";
        break;
    case kAudioUnitErr_InvalidScope:
        meaning = "invalid scope";
        break;
    case kAudioUnitErr_InvalidPropertyValue:
        meaning = "invalid property value";
        break;
    case kAudio_ParamError:
        meaning = "bad argument";
        break;
    case kAudio_FileNotFoundError:
        meaning = "file not found";
        break;
    default:
        break;
    }
    std::string text = "status " + std::to_string(status);
    if (meaning != nullptr) text += std::string(" (") + meaning + ")";
    return text;
}

UnitHost::~UnitHost() {
    // unit_ is null when open never created an instance, so there is nothing to release.
    if (unit_ == nullptr) return;
    if (initialized_) AudioUnitUninitialize(unit_);
    AudioComponentInstanceDispose(unit_);
}

bool UnitHost::open(const std::optional<std::string>& folder, ToolError& error) {
    std::vector<std::string> folders;
    // An installed tool opens the component installed with it, a tool in the build tree the
    // build's: never one of another build or version by accident.
    std::string own;
    if (!folder) {
        // With no folder named, the components folder beside the installed tool comes first; if
        // there is none, the build's own folder is used instead.
        own = besideInstalledTool(kInstalledComponentsDir);
        if (own.empty() || !isExistingFolder(own)) own = VMC_BUILD_COMPONENTS_DIR;
    }
    if (folder) {
        // A named folder must exist, and it is then the only place searched.
        if (!isExistingFolder(*folder))
            return error.set(kExitComponent, "--components '" + *folder + "' is not a folder");
        folders.push_back(*folder);
        searchedFolders_ = "'" + *folder + "'";
    } else {
        if (!own.empty()) {
            if (isExistingFolder(own)) folders.push_back(own);
            searchedFolders_ = "'" + own + "'";
        }
        // The buffer is zeroed and one byte less than its size is offered, so the last byte stays
        // a terminator; the user folder is named in the message even when it does not exist, but
        // only searched when it does.
        char user[PATH_MAX] = {};
        if (AudioComponentRegistryGetUserFolder(user, sizeof user - 1)) {
            if (!searchedFolders_.empty()) searchedFolders_ += " or ";
            searchedFolders_ += "'" + std::string(user) + "'";
            if (isExistingFolder(user)) folders.push_back(user);
        }
    }

    // The bundle the registry will open is checked first: a damaged one is named, not loaded.
    const std::string subtype = fourCharCode(kProductSubType),
                      manufacturer = fourCharCode(kProductManufacturer);
    // Keeps the first problem of a bundle that is not this component, to explain a failed lookup
    // later.
    std::string unreadable;
    for (const std::string& place : folders) {
        // Folders are tried in order (the named one, or the tool's own then the user's); the first
        // good bundle of ours is kept, but any damaged one of ours in the same folder fails the
        // open, even after a good one.
        for (const BundleFinding& finding : inspectBundles(place, subtype.c_str(), manufacturer.c_str())) {
            if (!finding.ours) {
                if (!finding.problem.empty() && unreadable.empty()) unreadable = finding.problem;
                continue;
            }
            if (!finding.problem.empty())
                return error.set(kExitComponent, "the component bundle '" + finding.bundlePath +
                                                     "' is damaged: " + finding.problem);
            if (componentPath_.empty()) componentPath_ = finding.bundlePath;
        }
        // The first folder that holds our component ends the search.
        if (!componentPath_.empty()) break;
    }
    // When a named folder adds nothing and no damaged bundle accounts for it, the error says no
    // bundle is there; with a damaged bundle found, the lookup below reports it instead.
    if (folder && !scanFolderOnce(*folder) && unreadable.empty())
        return error.set(kExitComponent, "no component bundle (*.component) in '" + *folder + "'");
    // The tool's own folder goes to the registry on every open, outside the once-only record.
    if (!own.empty() && isExistingFolder(own)) AudioComponentRegistryScanFolder(own.c_str());

    // Only subtype and manufacturer are filled; the zeroed type and flags match any, and the first
    // match is taken.
    AudioComponentDescription wanted{};
    wanted.componentSubType = kProductSubType;
    wanted.componentManufacturer = kProductManufacturer;
    AudioComponent component = AudioComponentFindNext(nullptr, &wanted);
    if (component == nullptr) {
        // For example "... is not in 'A' or 'B'; build it or name its folder with --components
        // DIR", or the damaged bundle's problem in place of the hint.
        std::string message =
            "the Velmoran Mastering Compressor component (" + manufacturer + "/" + subtype + ") is not in " +
            (searchedFolders_.empty() ? std::string("the user's component folder") : searchedFolders_);
        if (!unreadable.empty())
            message += "; a bundle there is damaged: " + unreadable;
        else if (!folder)
            message += "; build it or name its folder with --components DIR";
        return error.set(kExitComponent, message);
    }
    CFStringRef name = nullptr;
    // Name, description and version are extras for messages and reports; a failure leaves them at
    // their defaults. The copied name is released once converted.
    if (AudioComponentCopyName(component, &name) == noErr && name != nullptr) {
        componentName_ = toStdString(name);
        CFRelease(name);
    }
    AudioComponentGetDescription(component, &description_);
    UInt32 version = 0;
    if (AudioComponentGetVersion(component, &version) == noErr) componentVersion_ = version;

    const OSStatus status = AudioComponentInstanceNew(component, &unit_);
    // unit_ is cleared so the destructor has nothing to dispose of.
    if (status != noErr || unit_ == nullptr) {
        unit_ = nullptr;
        return error.set(kExitComponent,
                         "cannot open the component '" + componentName_ + "': " + statusText(status));
    }
    // Tell the unit who hosts it; a unit that does not care may refuse.
    AUHostVersionIdentifier host{};
    host.hostName = CFSTR("velmoranmc");
    host.hostVersion = hostVersionWord(VMC_TOOL_VERSION);
    AudioUnitSetProperty(unit_, kAudioUnitProperty_AUHostIdentifier, kAudioUnitScope_Global, 0, &host,
                         sizeof host);
    return true;
}

// Asks for the size first and rejects none, a size that is not whole pairs, or more than 1024
// pairs; the list is then cut to what the unit actually wrote. Empty means the unit gives no list
// or the query failed.
std::vector<AUChannelInfo> UnitHost::supportedChannels() {
    UInt32 size = 0;
    if (AudioUnitGetPropertyInfo(unit_, kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0,
                                 &size, nullptr) != noErr ||
        size == 0 || size % sizeof(AUChannelInfo) != 0 || size > 1024 * sizeof(AUChannelInfo))
        return {};
    std::vector<AUChannelInfo> pairs(size / sizeof(AUChannelInfo));
    if (AudioUnitGetProperty(unit_, kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0,
                             pairs.data(), &size) != noErr)
        return {};
    pairs.resize(size / sizeof(AUChannelInfo));
    return pairs;
}

bool UnitHost::describeParameters(std::vector<ParameterDescription>& out, ToolError& error) {
    out.clear();
    UInt32 size = 0;
    OSStatus status = AudioUnitGetPropertyInfo(unit_, kAudioUnitProperty_ParameterList,
                                               kAudioUnitScope_Global, 0, &size, nullptr);
    if (status != noErr)
        return error.set(kExitFailure, "the unit lists no parameters: " + statusText(status));
    // An empty parameter list skips the second query, and ends below as "describes no parameters".
    std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
    if (!ids.empty()) {
        status = AudioUnitGetProperty(unit_, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                                      ids.data(), &size);
        if (status != noErr)
            return error.set(kExitFailure, "the unit lists no parameters: " + statusText(status));
        ids.resize(size / sizeof(AudioUnitParameterID));
    }

    // Identifiers come from the state chunk inside the class info; a failure here is ignored,
    // leaving every identifier empty. The class info is released once the identifiers are copied
    // out.
    std::vector<std::string> identifiers;
    CFPropertyListRef classInfo = nullptr;
    ToolError ignored;
    if (copyClassInfo(classInfo, ignored)) {
        if (CFGetTypeID(classInfo) == CFDictionaryGetTypeID()) {
            const void* data = CFDictionaryGetValue(static_cast<CFDictionaryRef>(classInfo), CFSTR("data"));
            if (data != nullptr && CFGetTypeID(data) == CFDataGetTypeID()) {
                const CFDataRef bytes = static_cast<CFDataRef>(data);
                identifiers = readChunkIdentifiers(CFDataGetBytePtr(bytes),
                                                   static_cast<size_t>(CFDataGetLength(bytes)));
            }
        }
        CFRelease(classInfo);
    }

    for (AudioUnitParameterID id : ids) {
        AudioUnitParameterInfo info{};
        // A parameter whose info cannot be read is skipped, so out can hold fewer entries than
        // ids.
        if (getGlobal(unit_, kAudioUnitProperty_ParameterInfo, info, id) != noErr) continue;
        ParameterDescription parameter;
        parameter.id = id;
        // The CF name is preferred; the fixed char array is used when that is empty, bounded by
        // strnlen because the array need not end in a zero.
        if ((info.flags & kAudioUnitParameterFlag_HasCFNameString) != 0 && info.cfNameString != nullptr) {
            parameter.name = toStdString(info.cfNameString);
            if ((info.flags & kAudioUnitParameterFlag_CFNameRelease) != 0) CFRelease(info.cfNameString);
        }
        if (parameter.name.empty()) parameter.name.assign(info.name, strnlen(info.name, sizeof info.name));
        // The release flag covers a custom unit's name as well.
        if ((info.flags & kAudioUnitParameterFlag_CFNameRelease) != 0 && info.unitName != nullptr &&
            info.unit == kAudioUnitParameterUnit_CustomUnit)
            CFRelease(info.unitName);
        // A parameter counts as a meter when it is marked as a read-only meter or is not writable
        // at all.
        parameter.meter = (info.flags & kAudioUnitParameterFlag_MeterReadOnly) != 0 ||
                          (info.flags & kAudioUnitParameterFlag_IsWritable) == 0;
        parameter.minValue = info.minValue;
        parameter.maxValue = info.maxValue;
        parameter.defaultValue = info.defaultValue;
        // Stepped parameters are indexed or boolean ones with a range under 4096: 0 to 3 gives 4
        // steps, 0 to 1 gives 2, and a range of 0 to 2.5 is cut to 3.
        if (!parameter.meter &&
            (info.unit == kAudioUnitParameterUnit_Indexed || info.unit == kAudioUnitParameterUnit_Boolean) &&
            info.maxValue >= info.minValue && info.maxValue - info.minValue < 4096.0f)
            parameter.steps = static_cast<uint32_t>(info.maxValue - info.minValue) + 1;
        // The chunk lists identifiers in parameter order and the id is taken as that position; an
        // id past the end leaves the identifier empty.
        if (id < identifiers.size()) parameter.identifier = identifiers[id];
        // Value strings are read only for stepped parameters; their count is not compared with
        // steps.
        if (parameter.steps >= 2) {
            CFArrayRef strings = nullptr;
            UInt32 stringsSize = sizeof strings;
            if (AudioUnitGetProperty(unit_, kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global,
                                     id, &strings, &stringsSize) == noErr &&
                strings != nullptr) {
                const CFIndex count = CFArrayGetCount(strings);
                for (CFIndex k = 0; k < count; ++k)
                    parameter.valueTexts.push_back(toStdString(CFArrayGetValueAtIndex(strings, k)));
                CFRelease(strings);
            }
        }
        out.push_back(std::move(parameter));
    }
    if (out.empty()) return error.set(kExitFailure, "the unit describes no parameters");
    return true;
}

// Reads the adapter's private stage-gain property and copies its two-element arrays, stage 1 as
// optical and stage 2 as discrete; on failure out is left untouched.
bool UnitHost::stageGains(StageGains& out) {
    AUAdapterStageGains gains{};
    if (unit_ == nullptr || getGlobal(unit_, kAUAdapterStageGainsProperty, gains) != noErr) return false;
    for (int k = 0; k < 2; ++k) {
        out.optical[k] = gains.stage1[k];
        out.discrete[k] = gains.stage2[k];
    }
    return true;
}

// Gives 0 when the unit refuses, the same as a genuine value of 0.
float UnitHost::parameterValue(uint32_t id) {
    AudioUnitParameterValue value = 0;
    if (AudioUnitGetParameter(unit_, id, kAudioUnitScope_Global, 0, &value) != noErr) return 0.0f;
    return value;
}

bool UnitHost::setParameterValue(uint32_t id, float hostValue, ToolError& error) {
    // The last argument is a buffer offset of zero frames: the value applies from the next render
    // on.
    const OSStatus status = AudioUnitSetParameter(unit_, id, kAudioUnitScope_Global, 0, hostValue, 0);
    if (status != noErr)
        return error.set(kExitFailure,
                         "the unit refused parameter " + std::to_string(id) + ": " + statusText(status));
    return true;
}

// Empty when the unit has no text for the value; the string the unit hands back is released after
// conversion.
std::string UnitHost::displayText(uint32_t id, float hostValue) {
    AudioUnitParameterStringFromValue request{};
    request.inParamID = id;
    request.inValue = &hostValue;
    UInt32 size = sizeof request;
    if (AudioUnitGetProperty(unit_, kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0,
                             &request, &size) != noErr ||
        request.outString == nullptr)
        return {};
    std::string text = toStdString(request.outString);
    CFRelease(request.outString);
    return text;
}

// No value when the text cannot become a CFString or the unit cannot read it; the string is
// released before the result is checked.
std::optional<float> UnitHost::parseText(uint32_t id, const std::string& text) {
    CFStringRef string = createCFString(text);
    if (string == nullptr) return std::nullopt;
    AudioUnitParameterValueFromString request{};
    request.inParamID = id;
    request.inString = string;
    UInt32 size = sizeof request;
    const OSStatus status = AudioUnitGetProperty(unit_, kAudioUnitProperty_ParameterValueFromString,
                                                 kAudioUnitScope_Global, 0, &request, &size);
    CFRelease(string);
    if (status != noErr) return std::nullopt;
    return request.outValue;
}

// The functions capture this, so the ValueTexts must not outlive the UnitHost.
ValueTexts UnitHost::valueTexts(uint32_t id) {
    ValueTexts texts;
    texts.display = [this, id](float value) { return displayText(id, value); };
    texts.parse = [this, id](const std::string& text) { return parseText(id, text); };
    return texts;
}

// Null entries are skipped; names are copied out before the array is released.
bool UnitHost::factoryPresets(std::vector<FactoryPreset>& out, ToolError& error) {
    out.clear();
    CFArrayRef presets = nullptr;
    const OSStatus status = getGlobal(unit_, kAudioUnitProperty_FactoryPresets, presets);
    if (status != noErr || presets == nullptr)
        return error.set(kExitFailure, "the unit offers no factory presets: " + statusText(status));
    const CFIndex count = CFArrayGetCount(presets);
    for (CFIndex i = 0; i < count; ++i) {
        const auto* preset = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i));
        if (preset == nullptr) continue;
        out.push_back({preset->presetNumber, toStdString(preset->presetName)});
    }
    CFRelease(presets);
    return true;
}

// The unit picks the preset by number and name; the name string is released whether or not the
// unit accepted it.
bool UnitHost::selectFactoryPreset(const FactoryPreset& preset, ToolError& error) {
    AUPreset record{};
    record.presetNumber = preset.number;
    record.presetName = createCFString(preset.name);
    const OSStatus status = AudioUnitSetProperty(unit_, kAudioUnitProperty_PresentPreset,
                                                 kAudioUnitScope_Global, 0, &record, sizeof record);
    if (record.presetName != nullptr) CFRelease(record.presetName);
    if (status != noErr)
        return error.set(kExitFailure,
                         "the unit refused factory preset '" + preset.name + "': " + statusText(status));
    return true;
}

// Empty text when the unit reports no present preset.
std::string UnitHost::presentPresetName() {
    AUPreset preset{};
    if (getGlobal(unit_, kAudioUnitProperty_PresentPreset, preset) != noErr) return {};
    std::string name = toStdString(preset.presetName);
    if (preset.presetName != nullptr) CFRelease(preset.presetName);
    return name;
}

// out is null after a failure, so callers release it only on success.
bool UnitHost::copyClassInfo(CFPropertyListRef& out, ToolError& error) {
    out = nullptr;
    const OSStatus status = getGlobal(unit_, kAudioUnitProperty_ClassInfo, out);
    if (status != noErr || out == nullptr)
        return error.set(kExitFailure, "the unit did not hand out its state: " + statusText(status));
    return true;
}

// The property takes the address of the reference; a refusal is an input error because the state
// came from the file named by source.
bool UnitHost::restoreClassInfo(CFPropertyListRef classInfo, const std::string& source, ToolError& error) {
    const OSStatus status = AudioUnitSetProperty(unit_, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global,
                                                 0, &classInfo, sizeof classInfo);
    if (status != noErr)
        return error.set(kExitInput, "the unit refused the state in '" + source + "': " + statusText(status));
    return true;
}

// Each buffer carries one channel of 32-bit native floats, so a frame and a packet are both one
// float wide.
bool UnitHost::setStreamFormat(AudioUnitScope scope, AudioUnitElement element, double sampleRate,
                               uint32_t channels, const char* what, ToolError& error) {
    AudioStreamBasicDescription format{};
    format.mSampleRate = sampleRate;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
    format.mBytesPerPacket = sizeof(float);
    format.mFramesPerPacket = 1;
    format.mBytesPerFrame = sizeof(float);
    format.mChannelsPerFrame = channels;
    format.mBitsPerChannel = 32;
    const OSStatus status =
        AudioUnitSetProperty(unit_, kAudioUnitProperty_StreamFormat, scope, element, &format, sizeof format);
    if (status != noErr)
        return error.set(kExitFailure, std::string("the unit refused the ") + what + " format (" +
                                           std::to_string(channels) + " channel(s) at " +
                                           std::to_string(static_cast<long>(sampleRate)) +
                                           " Hz): " + statusText(status));
    return true;
}

// Formats, the frame limit and the callbacks are all set before AudioUnitInitialize; the key input
// is bus 1 and is set up only when keyChannels is above zero.
bool UnitHost::prepare(double sampleRate, uint32_t inputChannels, uint32_t outputChannels,
                       uint32_t keyChannels, uint32_t maxFrames, ToolError& error) {
    if (!setStreamFormat(kAudioUnitScope_Input, 0, sampleRate, inputChannels, "input", error) ||
        !setStreamFormat(kAudioUnitScope_Output, 0, sampleRate, outputChannels, "output", error))
        return false;
    if (keyChannels > 0 &&
        !setStreamFormat(kAudioUnitScope_Input, 1, sampleRate, keyChannels, "key input", error))
        return false;
    // render should not ask for more frames per call than this limit.
    UInt32 frames = maxFrames;
    OSStatus status = AudioUnitSetProperty(unit_, kAudioUnitProperty_MaximumFramesPerSlice,
                                           kAudioUnitScope_Global, 0, &frames, sizeof frames);
    if (status != noErr)
        return error.set(kExitFailure, "the unit refused " + std::to_string(maxFrames) +
                                           " frames per render call: " + statusText(status));

    AURenderCallbackStruct callback{};
    // Both buses share feedInput; each reference points at a member that render rewrites before
    // every pull, so the UnitHost must stay at the same address after prepare.
    callback.inputProc = &UnitHost::feedInput;
    callback.inputProcRefCon = &main_;
    status = AudioUnitSetProperty(unit_, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0,
                                  &callback, sizeof callback);
    if (status != noErr)
        return error.set(kExitFailure, "the unit refused the input callback: " + statusText(status));
    if (keyChannels > 0) {
        callback.inputProcRefCon = &key_;
        status = AudioUnitSetProperty(unit_, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 1,
                                      &callback, sizeof callback);
        if (status != noErr)
            return error.set(kExitFailure, "the unit has no key input to connect: " + statusText(status));
    }

    status = AudioUnitInitialize(unit_);
    if (status != noErr)
        return error.set(kExitFailure, "the unit failed to initialise with " + std::to_string(inputChannels) +
                                           " in / " + std::to_string(outputChannels) +
                                           " out: " + statusText(status));
    // initialized_ is set only on success, which is what lets the destructor and uninitialize skip
    // a unit that never came up.
    initialized_ = true;
    outputChannels_ = outputChannels;
    // Room for the list header and one AudioBuffer per output channel; render fills this same
    // memory on every call.
    outputList_.assign(offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * outputChannels, 0);
    return true;
}

OSStatus UnitHost::feedInput(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32,
                             UInt32 frames, AudioBufferList* data) {
    // Asking for more frames than the feed holds, or a feed with no channels, is refused as a bad
    // argument.
    const auto* feed = static_cast<const InputFeed*>(refCon);
    if (feed == nullptr || data == nullptr || feed->channels == nullptr || feed->channelCount == 0 ||
        frames > feed->frames)
        return kAudio_ParamError;
    // A file renderer hands every block to the unit as audio, silent stretches included, so
    // that the compressor's state runs through them as it would in real time.
    for (UInt32 b = 0; b < data->mNumberBuffers; ++b) {
        AudioBuffer& buffer = data->mBuffers[b];
        // Buffers past the feed's channels repeat its last one: a mono feed into two buffers sends
        // channel 0 to both.
        const UInt32 source = b < feed->channelCount ? b : feed->channelCount - 1;
        const UInt32 wanted = buffer.mNumberChannels * frames * static_cast<UInt32>(sizeof(float));
        if (buffer.mData == nullptr) {
            // The unit lets the host lend its own memory.
            buffer.mData = const_cast<float*>(feed->channels[source]);
            buffer.mDataByteSize = frames * static_cast<UInt32>(sizeof(float));
            continue;
        }
        // A provided buffer must hold one channel and room for every frame, or the pull fails.
        if (buffer.mNumberChannels != 1 || buffer.mDataByteSize < wanted) return kAudio_ParamError;
        std::memcpy(buffer.mData, feed->channels[source], frames * sizeof(float));
        buffer.mDataByteSize = wanted;
    }
    return noErr;
}

bool UnitHost::render(int64_t sampleTime, uint32_t frames, const InputFeed& main, const InputFeed& key,
                      float* const* outputs, ToolError& error, bool lendBuffers) {
    // The feeds are copied into the members the callback reads during AudioUnitRender.
    main_ = main;
    key_ = key;
    auto* list = reinterpret_cast<AudioBufferList*>(outputList_.data());
    list->mNumberBuffers = outputChannels_;
    for (uint32_t c = 0; c < outputChannels_; ++c) {
        list->mBuffers[c].mNumberChannels = 1;
        // With lendBuffers the unit gets the caller's output memory; otherwise null data asks it
        // to supply its own.
        list->mBuffers[c].mDataByteSize = lendBuffers ? frames * static_cast<UInt32>(sizeof(float)) : 0;
        list->mBuffers[c].mData = lendBuffers ? outputs[c] : nullptr;
    }
    AudioTimeStamp timeStamp{};
    // Only the sample time is marked valid; the caller keeps it advancing from block to block.
    timeStamp.mSampleTime = static_cast<Float64>(sampleTime);
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRenderActionFlags flags = 0;
    const OSStatus status = AudioUnitRender(unit_, &flags, &timeStamp, 0, frames, list);
    // The last status is kept even on success, so it can be read after a render.
    lastRenderStatus_ = status;
    if (status != noErr)
        return error.set(kExitFailure, "rendering failed at frame " + std::to_string(sampleTime) + ": " +
                                           statusText(status));
    // The unit may answer with its own buffers instead of filling ours.
    for (uint32_t c = 0; c < outputChannels_; ++c) {
        const void* data = list->mBuffers[c].mData;
        if (data == nullptr) return error.set(kExitFailure, "the unit rendered no audio");
        // A buffer rendered in place needs no copy; any other is copied into the caller's output.
        if (data != outputs[c]) std::memcpy(outputs[c], data, frames * sizeof(float));
    }
    return true;
}

void UnitHost::uninitialize() {
    // Calling it twice, or before prepare, does nothing.
    if (!initialized_) return;
    AudioUnitUninitialize(unit_);
    initialized_ = false;
}

OSStatus UnitHost::initialize() {
    const OSStatus status = AudioUnitInitialize(unit_);
    // initialized_ never drops here: a failure leaves it as it was, and a success sets it.
    initialized_ = initialized_ || status == noErr;
    return status;
}

void UnitHost::pumpRunLoop() {
    // Runs the default mode for one pass without waiting and returns after at most one source is
    // handled, so pending run-loop work gets a turn.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.0, true);
}

} // namespace velmoranmc
