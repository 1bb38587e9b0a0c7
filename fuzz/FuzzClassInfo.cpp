// The class-info restore through the adapter, as a host hands a saved document or an .aupreset
// file to the unit. The first byte chooses the shape: a whole property list read from the bytes,
// or a well-formed dictionary whose fields and data come from them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzAdapterUnit.h"
#include "sdk/corefoundation/CoreFoundation.h"

namespace {

int32_t wordAt(const uint8_t* data, size_t size, size_t at) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k)
        word = (word << 8) | (at + k < size ? data[at + k] : 0);
    return static_cast<int32_t>(word);
}

void setNumber(CFMutableDictionaryRef dictionary, const char* key, int32_t value) {
    CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
    CFDictionarySetValue(dictionary, name, number);
    CFRelease(number);
    CFRelease(name);
}

// Version, type, subtype and maker right or from the bytes, the name from them, the data the rest.
CFPropertyListRef dictionaryFrom(const uint8_t* data, size_t size) {
    const uint8_t shape = data[0];
    data += 1;
    size -= 1;
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                  &kCFTypeDictionaryValueCallBacks);
    const int32_t right[] = {0, 0x61756D66, 0x566C4D43, 0x54717A6D};
    const char* keys[] = {"version", "type", "subtype", "manufacturer"};
    for (size_t k = 0; k < 4; ++k)
        if ((shape & (2u << k)) == 0)
            setNumber(dictionary, keys[k], (shape & 0x40) ? wordAt(data, size, 4 * k) : right[k]);
    const size_t skip = (shape & 0x40) ? 16 : 0;
    const size_t start = skip < size ? skip : size;
    if ((shape & 0x20) == 0) {
        CFDataRef bytes = CFDataCreate(nullptr, data + start, static_cast<CFIndex>(size - start));
        CFDictionarySetValue(dictionary, CFSTR("data"), bytes);
        CFRelease(bytes);
    }
    const std::string text(reinterpret_cast<const char*>(data), start < 8 ? start : 8);
    CFStringRef name = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
    if (name != nullptr) {
        CFDictionarySetValue(dictionary, CFSTR("name"), name);
        CFRelease(name);
    }
    return dictionary;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    static FuzzAdapterUnit unit;
    CFPropertyListRef state = nullptr;
    if ((data[0] & 1) == 0) {
        CFDataRef bytes = CFDataCreate(nullptr, data + 1, static_cast<CFIndex>(size - 1));
        state = CFPropertyListCreateWithData(nullptr, bytes, 0, nullptr, nullptr);
        CFRelease(bytes);
    } else {
        state = dictionaryFrom(data, size);
    }
    if (state == nullptr) return 0;
    AudioUnitSetProperty(unit.unit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state,
                         sizeof state);
    CFRelease(state);
    // Whatever was restored must render and save again.
    unit.render(64);
    CFPropertyListRef saved = nullptr;
    UInt32 length = sizeof saved;
    if (AudioUnitGetProperty(unit.unit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &saved,
                             &length) == noErr &&
        saved != nullptr)
        CFRelease(saved);
    return 0;
}
