#include "StateFixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

struct TemporaryHome {
    TemporaryHome() {
        char pattern[] = "/tmp/vmc-state-test-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        path = pattern;
        std::filesystem::create_directory(path + "/data");
        setenv("HOME", path.c_str(), 1);
        setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
    }
    ~TemporaryHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const TemporaryHome temporaryHome;

} // namespace

AudioComponent productComponent() {
    static const AudioComponent component = [] {
        AudioComponentRegistryScanFolder(VMC_COMPONENTS_DIR);
        const AudioComponentDescription description{kProductType, kProductSubtype, kProductManufacturer, 0,
                                                    0};
        return AudioComponentFindNext(nullptr, &description);
    }();
    return component;
}

Unit::Unit() {
    AudioComponent component = productComponent();
    if (component == nullptr) {
        ADD_FAILURE() << "the product's component is not registered";
        return;
    }
    EXPECT_EQ(AudioComponentInstanceNew(component, &unit_), noErr);
}

Unit::~Unit() {
    if (unit_ != nullptr) AudioComponentInstanceDispose(unit_);
}

std::string freshFolder(const std::string& name) {
    const std::string path = temporaryHome.path + "/" + name;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::create_directories(path);
    return path;
}

ScopedDataHome::ScopedDataHome(const char* path) {
    const char* previous = std::getenv("XDG_DATA_HOME");
    hadPrevious_ = previous != nullptr;
    if (previous != nullptr) previous_ = previous;
    if (path != nullptr)
        setenv("XDG_DATA_HOME", path, 1);
    else
        unsetenv("XDG_DATA_HOME");
}

ScopedDataHome::~ScopedDataHome() {
    if (hadPrevious_)
        setenv("XDG_DATA_HOME", previous_.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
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
    if (state != nullptr && CFGetTypeID(state) != CFDictionaryGetTypeID()) {
        ADD_FAILURE() << "the class info is no dictionary";
        CFRelease(state);
        return nullptr;
    }
    return static_cast<CFDictionaryRef>(state);
}

OSStatus setClassInfo(AudioUnit unit, CFPropertyListRef state) {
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
    const std::string name = toStdString(preset.presetName);
    if (preset.presetName != nullptr) CFRelease(preset.presetName);
    return name;
}

std::vector<float> parameters(AudioUnit unit) {
    std::vector<float> values(kNumParameters);
    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_EQ(AudioUnitGetParameter(unit, static_cast<AudioUnitParameterID>(i), kAudioUnitScope_Global, 0,
                                        &values[static_cast<size_t>(i)]),
                  noErr);
    return values;
}

std::vector<uint8_t> stateData(CFDictionaryRef classInfo) {
    if (classInfo == nullptr) return {};
    const void* data = CFDictionaryGetValue(classInfo, CFSTR("data"));
    if (data == nullptr || CFGetTypeID(data) != CFDataGetTypeID()) return {};
    const auto bytes = static_cast<CFDataRef>(data);
    const UInt8* begin = CFDataGetBytePtr(bytes);
    return {begin, begin + CFDataGetLength(bytes)};
}

std::string toStdString(CFStringRef string) {
    if (string == nullptr) return "<null>";
    char text[512];
    if (!CFStringGetCString(string, text, sizeof text, kCFStringEncodingUTF8)) return "<unconvertible>";
    return text;
}

CFStringRef makeString(const char* text) {
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

CFPropertyListRef copyPropertyListFile(const std::string& path, CFPropertyListFormat* format) {
    const std::vector<uint8_t> bytes = readFile(path);
    if (bytes.empty()) return nullptr;
    CFHolder<CFDataRef> data(
        CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size())));
    return CFPropertyListCreateWithData(kCFAllocatorDefault, data, kCFPropertyListImmutable, format, nullptr);
}
