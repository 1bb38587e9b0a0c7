/*
 * Saves the effect's state as a class-info dictionary and restores it from one. The dictionary
 * holds the component's type, subtype and manufacturer, the chunk under data, and a name. Factory
 * presets are listed and loaded here too. Every path goes through the shared scratch_ vector,
 * which only grows and is overwritten by each save or preset query, so its contents must be used
 * before the next call. A refused restore puts the previous state back when the effect changed it.
 */
#include <climits>
#include <cstring>
#include <vector>

#include "adapters/audiounit/AUAdapter.h"
#include "sdk/corefoundation/CoreFoundation.h"

// The host's state (the class-info dictionary around the effect's state chunk) and the factory
// presets.

namespace {

// The dictionary retains the number through its value callbacks, so the local reference is
// released here.
bool addNumber(CFMutableDictionaryRef dictionary, CFStringRef key, SInt32 value) {
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
    if (number == nullptr) return false;
    CFDictionarySetValue(dictionary, key, number);
    CFRelease(number);
    return true;
}

// Null when the key is missing or holds another type. The value is not retained and lives only as
// long as the dictionary.
template <typename Ref> Ref valueOfType(CFDictionaryRef dictionary, CFStringRef key, CFTypeID type) {
    const void* value = CFDictionaryGetValue(dictionary, key);
    return value != nullptr && CFGetTypeID(value) == type ? static_cast<Ref>(value) : nullptr;
}

} // namespace

CFMutableDictionaryRef AUAdapter::createClassInfo(const AudioComponentDescription& description,
                                                  const uint8_t* chunk, int32_t size,
                                                  CFStringRef name) const {
    // There is no dictionary for an empty chunk. A returned dictionary belongs to the caller.
    if (chunk == nullptr || size <= 0) return nullptr;
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (dictionary == nullptr) return nullptr;
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, chunk, size);
    const bool complete =
        addNumber(dictionary, CFSTR("version"), 0) &&
        addNumber(dictionary, CFSTR("type"), static_cast<SInt32>(description.componentType)) &&
        addNumber(dictionary, CFSTR("subtype"), static_cast<SInt32>(description.componentSubType)) &&
        addNumber(dictionary, CFSTR("manufacturer"),
                  static_cast<SInt32>(description.componentManufacturer)) &&
        data != nullptr;
    if (!complete) {
        CFRelease(data);
        CFRelease(dictionary);
        return nullptr;
    }
    CFDictionarySetValue(dictionary, CFSTR("data"), data);
    CFRelease(data);
    // A missing name becomes Untitled.
    CFDictionarySetValue(dictionary, CFSTR("name"), name != nullptr ? name : CFSTR("Untitled"));
    return dictionary;
}

int32_t AUAdapter::saveStateToScratch() {
    // First a null buffer with -1 asks for the size, then the effect writes into scratch_. A
    // 300-byte state with 256 bytes of capacity grows scratch_ to 300.
    const int32_t size = effect_->saveState(nullptr, -1);
    if (size <= 0) return 0;
    if (size > scratchCapacity_) {
        scratch_.assign(static_cast<size_t>(size), 0);
        scratchCapacity_ = size;
    }
    const int32_t written = effect_->saveState(scratch_.data(), scratchCapacity_);
    // A write that fails, or reports more than the capacity, counts as nothing saved.
    return written > 0 && written <= scratchCapacity_ ? written : 0;
}

int32_t AUAdapter::factoryPresetToScratch(int32_t index, char* name) {
    char unused[64];
    // The effect gets 63 characters of room, so a caller's name buffer must hold 64 bytes. Without
    // one, the text goes to a local buffer.
    char* text = name != nullptr ? name : unused;
    const auto ask = [&] {
        text[0] = 0;
        return effect_->getFactoryPreset(index, text, 63, scratchCapacity_ > 0 ? scratch_.data() : nullptr,
                                         scratchCapacity_ > 0 ? scratchCapacity_ : 0);
    };
    // The first ask may only report the size needed. After scratch_ grows, the preset is asked for
    // again, and a second oversize answer gives -1.
    int32_t size = ask();
    if (size > scratchCapacity_) {
        scratch_.assign(static_cast<size_t>(size), 0);
        scratchCapacity_ = size;
        size = ask();
        if (size > scratchCapacity_) return -1;
    }
    return size > 0 ? size : 0;
}

OSStatus AUAdapter::SaveState(CFPropertyListRef* outData) {
    // A null destination is answered with success and nothing saved.
    if (outData == nullptr) return noErr;
    AudioComponentDescription description{};
    const OSStatus status = GetComponentDescription(description);
    if (status != noErr) return status;
    const int32_t size = saveStateToScratch();
    if (size <= 0) return kAudioUnitErr_InvalidPropertyValue;
    CFMutableDictionaryRef dictionary =
        createClassInfo(description, scratch_.data(), size, GetCurrentPreset().presetName);
    // On success the dictionary's reference passes to the caller through outData.
    if (dictionary == nullptr) return kAudioUnitErr_InvalidPropertyValue;
    *outData = dictionary;
    return noErr;
}

OSStatus AUAdapter::RestoreState(CFPropertyListRef inData) {
    if (inData == nullptr || CFGetTypeID(inData) != CFDictionaryGetTypeID())
        return kAudioUnitErr_InvalidPropertyValue;
    const auto dictionary = static_cast<CFDictionaryRef>(inData);
    // Asked for what the system says, though a document from another component is taken as it is.
    AudioComponentDescription description{};
    const OSStatus status = GetComponentDescription(description);
    if (status != noErr) return status;

    CFDataRef data = valueOfType<CFDataRef>(dictionary, CFSTR("data"), CFDataGetTypeID());
    if (data == nullptr) return kAudioUnitErr_InvalidPropertyValue;
    const CFIndex length = CFDataGetLength(data);
    const UInt8* bytes = CFDataGetBytePtr(data);
    // The length must fit the int32 size that loadState takes.
    if (length <= 0 || length > INT32_MAX || bytes == nullptr) return kAudioUnitErr_InvalidPropertyValue;

    // The state as it was, for the case that the effect refuses the chunk after touching it.
    std::vector<uint8_t> previous;
    if (const int32_t size = saveStateToScratch(); size > 0)
        previous.assign(scratch_.begin(), scratch_.begin() + size);
    // loadState answers below 1 for a refused chunk. The snapshot is reloaded only when the
    // effect's state no longer matches it byte for byte.
    if (effect_->loadState(bytes, static_cast<int32_t>(length)) < 1) {
        if (!previous.empty()) {
            const int32_t now = saveStateToScratch();
            if (now != static_cast<int32_t>(previous.size()) ||
                std::memcmp(scratch_.data(), previous.data(), previous.size()) != 0)
                effect_->loadState(previous.data(), static_cast<int32_t>(previous.size()));
        }
        return kAudioUnitErr_InvalidFile;
    }

    CFStringRef name = valueOfType<CFStringRef>(dictionary, CFSTR("name"), CFStringGetTypeID());
    // A restored state becomes custom preset -1, named from the document or Untitled. Listeners
    // are told only when setting it succeeds.
    const AUPreset preset{-1, name != nullptr ? name : CFSTR("Untitled")};
    if (NewCustomPresetSet(preset) == noErr)
        PropertyChanged(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0);
    return noErr;
}

OSStatus AUAdapter::GetPresets(CFArrayRef* outData) const {
    const std::vector<AUPreset>& presets = factoryPresets_.get();
    // Without factory presets the property is unsupported. With them, a null outData only confirms
    // support.
    if (presets.empty()) return kAudioUnitErr_InvalidProperty;
    if (outData == nullptr) return noErr;
    std::vector<const void*> records(presets.size());
    for (size_t i = 0; i < presets.size(); ++i)
        records[i] = &presets[i];
    // The records stay the adapter's: the array holds plain pointers.
    CFArrayRef array =
        CFArrayCreate(kCFAllocatorDefault, records.data(), static_cast<CFIndex>(records.size()), nullptr);
    if (array == nullptr) return kAudio_MemFullError;
    *outData = array;
    return noErr;
}

OSStatus AUAdapter::NewFactoryPresetSet(const AUPreset& inNewFactoryPreset) {
    const SInt32 number = inNewFactoryPreset.presetNumber;
    // Numbers outside 0 to numFactoryPresets_ - 1 are rejected before the effect is asked.
    if (number < 0 || number >= numFactoryPresets_) return kAudioUnitErr_InvalidPropertyValue;
    const int32_t size = factoryPresetToScratch(number);
    // -1, a preset too big even after growing, maps to InvalidProperty; an empty preset maps to
    // InvalidPropertyValue.
    if (size < 0) return kAudioUnitErr_InvalidProperty;
    if (size == 0) return kAudioUnitErr_InvalidPropertyValue;
    if (effect_->loadState(scratch_.data(), size) <= 0) return kAudioUnitErr_InvalidPropertyValue;

    CFStringRef name = inNewFactoryPreset.presetName;
    // A preset record without a name takes the factory list's name for that number.
    if (name == nullptr) {
        const std::vector<AUPreset>& presets = factoryPresets_.get();
        if (static_cast<size_t>(number) < presets.size())
            name = presets[static_cast<size_t>(number)].presetName;
    }
    // The new name is retained before the old one goes (they may be the same string).
    return SetAFactoryPresetAsCurrent({number, name});
}
