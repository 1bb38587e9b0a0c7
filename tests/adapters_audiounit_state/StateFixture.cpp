/*
 * Helpers that the state tests use to build folders and to read or write a unit's saved state,
 * present preset and parameter values. The saved state moves as a class-info dictionary:
 * copyClassInfo reads it, stateData pulls its chunk bytes, and setClassInfo writes a dictionary
 * back. Getters record failures through gtest expectations rather than returning status, so a test
 * keeps running and compares whatever came back. Pointers from the copy functions belong to the
 * caller.
 */
#include "StateFixture.h"

#include <filesystem>

#include "common/TestHome.h"

std::string freshFolder(const std::string& name) {
    const std::string path = testHome() + "/" + name;
    // Passing an error code keeps remove_all from throwing when the folder does not exist yet,
    // while create_directories still throws if it cannot create the folder.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::create_directories(path);
    return path;
}

std::string presetFolder(const std::string& library) {
    return library + "/Audio/Presets/Corvane/Velmoran Mastering Compressor/";
}

CFDictionaryRef copyClassInfo(AudioUnit unit) {
    CFPropertyListRef state = nullptr;
    UInt32 size = sizeof state;
    EXPECT_EQ(
        AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size),
        noErr);
    // A non-dictionary result is released here so that the caller only ever receives a dictionary
    // or null; a null state passes through unchanged.
    if (state != nullptr && CFGetTypeID(state) != CFDictionaryGetTypeID()) {
        ADD_FAILURE() << "the class info is no dictionary";
        CFRelease(state);
        return nullptr;
    }
    return static_cast<CFDictionaryRef>(state);
}

OSStatus setClassInfo(AudioUnit unit, CFPropertyListRef state) {
    // The property value is the property-list pointer itself, so even a null pointer can be sent,
    // which the refusal tests rely on.
    return AudioUnitSetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state,
                                sizeof state);
}

OSStatus selectPreset(AudioUnit unit, SInt32 number, CFStringRef name) {
    const AUPreset preset{number, name};
    return AudioUnitSetProperty(unit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &preset,
                                sizeof preset);
}

std::string presentPresetName(AudioUnit unit) {
    AUPreset preset{};
    UInt32 size = sizeof preset;
    EXPECT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &preset,
                                   &size),
              noErr);
    // The unit hands back a name the caller must release, so it is converted first and then
    // released, with a guard for a preset that has no name.
    const std::string name = toStdString(preset.presetName);
    if (preset.presetName != nullptr) CFRelease(preset.presetName);
    return name;
}

std::vector<float> parameters(AudioUnit unit) {
    // Parameter IDs are taken to be 0 to kNumParameters - 1, read in that order so two vectors
    // compare position by position.
    std::vector<float> values(kNumParameters);
    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_EQ(AudioUnitGetParameter(unit, static_cast<AudioUnitParameterID>(i), kAudioUnitScope_Global, 0,
                                        &values[static_cast<size_t>(i)]),
                  noErr);
    return values;
}

std::vector<uint8_t> stateData(CFDictionaryRef classInfo) {
    // A missing dictionary, a missing "data" key or a value that is not CFData all give an empty
    // vector, so comparisons never dereference null.
    if (classInfo == nullptr) return {};
    const void* data = CFDictionaryGetValue(classInfo, CFSTR("data"));
    if (data == nullptr || CFGetTypeID(data) != CFDataGetTypeID()) return {};
    const auto bytes = static_cast<CFDataRef>(data);
    const UInt8* begin = CFDataGetBytePtr(bytes);
    return {begin, begin + CFDataGetLength(bytes)};
}

CFPropertyListRef copyPropertyListFile(const std::string& path, CFPropertyListFormat* format) {
    const std::vector<uint8_t> bytes = readFileBytes(path);
    // An unreadable or empty file gives null before any parsing; a parse failure also gives null,
    // because no error object is requested.
    if (bytes.empty()) return nullptr;
    CFHolder<CFDataRef> data(
        CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size())));
    return CFPropertyListCreateWithData(kCFAllocatorDefault, data, kCFPropertyListImmutable, format, nullptr);
}
