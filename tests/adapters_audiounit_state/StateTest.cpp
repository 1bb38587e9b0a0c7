/*
 * Tests saving and restoring a unit's state through the class-info property, and choosing factory
 * presets through the present-preset property. Each test opens its own UnitInstance and goes
 * through the StateFixture helpers, comparing parameter vectors, preset names and raw chunk bytes.
 * The restore tests check two outcomes: what an accepted document changes, and that a refused one
 * leaves the chunk and name exactly as they were. A few local helpers copy and edit CF
 * dictionaries so that invalid documents can be built from a valid one.
 */
#include <cstring>
#include <functional>

#include "StateFixture.h"

namespace {

// Parameter values a host may set (normalised for continuous ones, step indices otherwise).
void changeSomeParameters(AudioUnit unit) {
    EXPECT_EQ(AudioUnitSetParameter(unit, 2, kAudioUnitScope_Global, 0, 7.0f, 0), noErr);
    EXPECT_EQ(AudioUnitSetParameter(unit, 6, kAudioUnitScope_Global, 0, 4.0f, 0), noErr);
    EXPECT_EQ(AudioUnitSetParameter(unit, 26, kAudioUnitScope_Global, 0, 0.375f, 0), noErr);
    EXPECT_EQ(AudioUnitSetParameter(unit, 27, kAudioUnitScope_Global, 0, 0.8125f, 0), noErr);
}

// Builds a mutable dictionary with CF-type callbacks, so the copy retains every key and value and
// edits leave the source untouched; the caller owns the copy.
CFMutableDictionaryRef mutableCopy(CFDictionaryRef source) {
    CFMutableDictionaryRef copy = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    const CFIndex count = CFDictionaryGetCount(source);
    std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(source, keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i)
        CFDictionarySetValue(copy, keys[static_cast<size_t>(i)], values[static_cast<size_t>(i)]);
    return copy;
}

void setNumber(CFMutableDictionaryRef dictionary, CFStringRef key, SInt32 value) {
    CFHolder<CFNumberRef> number(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value));
    CFDictionarySetValue(dictionary, key, number);
}

void setData(CFMutableDictionaryRef dictionary, const std::vector<uint8_t>& bytes) {
    CFHolder<CFDataRef> data(
        CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size())));
    CFDictionarySetValue(dictionary, CFSTR("data"), data);
}

SInt32 number(CFDictionaryRef dictionary, CFStringRef key) {
    const void* value = CFDictionaryGetValue(dictionary, key);
    // The sentinel is returned when the key is missing or its value is not a number, so a test
    // that expects 0 or a component code fails instead of passing by chance.
    SInt32 result = -12345;
    if (value == nullptr || CFGetTypeID(value) != CFNumberGetTypeID()) return result;
    CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &result);
    return result;
}

} // namespace

TEST(State, TheClassInfoCarriesTheComponentTheChunkAndTheName) {
    UnitInstance unit;
    CFHolder<CFDictionaryRef> state(copyClassInfo(unit));
    ASSERT_NE(state.get(), nullptr);
    // Six keys in all: the four numbers checked below plus "data" and "name", so any extra key
    // fails the test.
    EXPECT_EQ(CFDictionaryGetCount(state), 6);
    EXPECT_EQ(number(state, CFSTR("version")), 0);
    EXPECT_EQ(number(state, CFSTR("type")), static_cast<SInt32>(kProductType));
    EXPECT_EQ(number(state, CFSTR("subtype")), static_cast<SInt32>(kProductSubtype));
    EXPECT_EQ(number(state, CFSTR("manufacturer")), static_cast<SInt32>(kProductManufacturer));
    const std::vector<uint8_t> data = stateData(state);
    ASSERT_GE(data.size(), 4u);
    // The chunk must begin with these four bytes; the size check above keeps memcmp inside the
    // buffer.
    EXPECT_EQ(std::memcmp(data.data(), "Pmtr", 4), 0);
    EXPECT_EQ(toStdString(static_cast<CFStringRef>(CFDictionaryGetValue(state, CFSTR("name")))), "Untitled");
}

TEST(State, SaveAndRestoreInANewInstanceReproducesEveryParameterAndTheName) {
    UnitInstance first;
    ASSERT_EQ(selectPreset(first, 7), noErr);
    changeSomeParameters(first);
    const std::string name = presentPresetName(first);
    CFHolder<CFDictionaryRef> state(copyClassInfo(first));

    UnitInstance second;
    // Confirms that a fresh instance differs from the saved one; without this, the equality after
    // restoring would prove nothing.
    ASSERT_NE(parameters(second), parameters(first));
    ASSERT_EQ(setClassInfo(second, state), noErr);
    EXPECT_EQ(parameters(second), parameters(first));
    EXPECT_EQ(presentPresetName(second), name);
    AUPreset preset{};
    UInt32 size = sizeof preset;
    ASSERT_EQ(AudioUnitGetProperty(second, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0,
                                   &preset, &size),
              noErr);
    // After a restore the preset counts as user settings, with number -1, even though it started
    // from factory preset 7.
    EXPECT_EQ(preset.presetNumber, -1);
    CFRelease(preset.presetName);
    CFHolder<CFDictionaryRef> again(copyClassInfo(second));
    // The round trip must be byte for byte, so saving again straight after a restore yields the
    // same chunk.
    EXPECT_EQ(stateData(again), stateData(state));
}

TEST(State, ARestoreIsAnnouncedAsAPresetChange) {
    UnitInstance unit;
    CFHolder<CFDictionaryRef> state(copyClassInfo(unit));
    int calls = 0;
    const auto listener = [](void* refCon, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {
        ++*static_cast<int*>(refCon);
    };
    // The listener adds one to the int behind refCon on every change to the present preset, so a
    // restore must announce itself exactly once.
    ASSERT_EQ(AudioUnitAddPropertyListener(unit, kAudioUnitProperty_PresentPreset, listener, &calls), noErr);
    ASSERT_EQ(setClassInfo(unit, state), noErr);
    EXPECT_EQ(calls, 1);
}

// Whatever a document holds: the stated answer, and no change unless it is accepted.
TEST(State, RestoreTakesAnyDictionary) {
    // The source unit is put on preset 2 and each target unit on preset 11 with extra changes, so
    // an accepted restore and an untouched target can be told apart.
    UnitInstance source;
    ASSERT_EQ(selectPreset(source, 2), noErr);
    CFHolder<CFDictionaryRef> valid(copyClassInfo(source));
    const std::vector<uint8_t> chunk = stateData(valid);
    // A chunk longer than 40 bytes keeps the half-length cut, the 12-byte header and the write at
    // index 12 inside the buffer.
    ASSERT_GT(chunk.size(), 40u);
    const std::vector<float> sourceValues = parameters(source);

    using Edit = std::function<void(CFMutableDictionaryRef)>;
    // Each edit captures its own copy of the bytes, so the lambda stays valid after the local
    // vectors go out of scope.
    const auto withData = [](std::vector<uint8_t> bytes) {
        return [bytes](CFMutableDictionaryRef d) { setData(d, bytes); };
    };
    // Half the chunk, for example 24 bytes of a 48-byte chunk: a valid start whose entries run
    // past the end.
    std::vector<uint8_t> truncated(chunk.begin(), chunk.begin() + static_cast<long>(chunk.size() / 2));
    std::vector<uint8_t> headerOnly(chunk.begin(), chunk.begin() + 12);
    std::vector<uint8_t> hugeCount = chunk;
    hugeCount[12] = 0x7F; // entry count far beyond the bytes
    // Same length as the real chunk but one repeated byte throughout, so only the content is
    // wrong.
    std::vector<uint8_t> garbage(chunk.size(), 0xA5);
    struct Case {
        const char* name;
        Edit edit;
        OSStatus status;
        const char* presetName; // after a successful restore
    };
    // The component keys and "version" are not checked when restoring, and a missing or non-string
    // name falls back to "Untitled". A "data" value that is not CFData, or is empty, gives
    // InvalidPropertyValue, while CFData holding a malformed chunk gives InvalidFile.
    const Case cases[] = {
        {"complete", [](CFMutableDictionaryRef) {}, noErr, "source"},
        {"without name", [](CFMutableDictionaryRef d) { CFDictionaryRemoveValue(d, CFSTR("name")); }, noErr,
         "Untitled"},
        {"name that is a number", [](CFMutableDictionaryRef d) { setNumber(d, CFSTR("name"), 3); }, noErr,
         "Untitled"},
        {"another component",
         [](CFMutableDictionaryRef d) {
             setNumber(d, CFSTR("type"), 0x61756678);
             setNumber(d, CFSTR("subtype"), 1);
             setNumber(d, CFSTR("manufacturer"), 2);
             CFDictionaryRemoveValue(d, CFSTR("version"));
         },
         noErr, "source"},
        {"data as a string",
         [](CFMutableDictionaryRef d) { CFDictionarySetValue(d, CFSTR("data"), CFSTR("Pmtr")); },
         kAudioUnitErr_InvalidPropertyValue, nullptr},
        {"data as a number", [](CFMutableDictionaryRef d) { setNumber(d, CFSTR("data"), 1); },
         kAudioUnitErr_InvalidPropertyValue, nullptr},
        {"without data", [](CFMutableDictionaryRef d) { CFDictionaryRemoveValue(d, CFSTR("data")); },
         kAudioUnitErr_InvalidPropertyValue, nullptr},
        {"empty data", withData({}), kAudioUnitErr_InvalidPropertyValue, nullptr},
        {"truncated chunk", withData(truncated), kAudioUnitErr_InvalidFile, nullptr},
        {"header only", withData(headerOnly), kAudioUnitErr_InvalidFile, nullptr},
        {"entry count beyond the bytes", withData(hugeCount), kAudioUnitErr_InvalidFile, nullptr},
        {"garbage", withData(garbage), kAudioUnitErr_InvalidFile, nullptr},
        {"three bytes", withData({'P', 'm', 't'}), kAudioUnitErr_InvalidFile, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitInstance unit;
        // Each case starts from a new unit in a known state that differs from the source, so cases
        // cannot affect one another.
        ASSERT_EQ(selectPreset(unit, 11), noErr);
        changeSomeParameters(unit);
        CFHolder<CFDictionaryRef> before(copyClassInfo(unit));
        const std::string nameBefore = presentPresetName(unit);

        CFHolder<CFMutableDictionaryRef> document(mutableCopy(valid));
        // The name is replaced by "source" so an accepted restore shows in the preset name, apart
        // from the cases that remove or retype it.
        CFHolder<CFStringRef> sourceName(makeString("source"));
        CFDictionarySetValue(document, CFSTR("name"), sourceName);
        c.edit(document);
        EXPECT_EQ(setClassInfo(unit, document.get()), c.status);

        if (c.status == noErr) {
            EXPECT_EQ(parameters(unit), sourceValues);
            EXPECT_EQ(presentPresetName(unit), c.presetName);
        } else {
            // On refusal, both the saved chunk and the preset name must match what was taken
            // before the call, so a partial restore would show here.
            CFHolder<CFDictionaryRef> after(copyClassInfo(unit));
            EXPECT_EQ(stateData(after), stateData(before));
            EXPECT_EQ(presentPresetName(unit), nameBefore);
        }
    }
}

TEST(State, RestoreRefusesWhatIsNoDictionary) {
    UnitInstance unit;
    CFHolder<CFDictionaryRef> before(copyClassInfo(unit));
    CFHolder<CFStringRef> text(makeString("data"));
    const void* values[] = {text.get()};
    CFHolder<CFArrayRef> array(CFArrayCreate(kCFAllocatorDefault, values, 1, &kCFTypeArrayCallBacks));
    // Null, a string and an array are all refused with the same status, and afterwards the chunk
    // is unchanged from before the first call.
    for (CFPropertyListRef value :
         {static_cast<CFPropertyListRef>(nullptr), static_cast<CFPropertyListRef>(text.get()),
          static_cast<CFPropertyListRef>(array.get())}) {
        EXPECT_EQ(setClassInfo(unit, value), kAudioUnitErr_InvalidPropertyValue);
    }
    CFHolder<CFDictionaryRef> after(copyClassInfo(unit));
    EXPECT_EQ(stateData(after), stateData(before));
}

// Factory presets -------------------------------------------------------------------------------

TEST(FactoryPresets, TheListNamesEveryPresetInOrder) {
    UnitInstance unit;
    CFArrayRef presets = nullptr;
    UInt32 size = sizeof presets;
    ASSERT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0,
                                   &presets, &size),
              noErr);
    // The unit hands over a copied array, so this holder releases it at the end of the test.
    CFHolder<CFArrayRef> held(presets);
    ASSERT_EQ(CFArrayGetCount(presets), kNumFactoryPresets);
    for (CFIndex i = 0; i < kNumFactoryPresets; ++i) {
        const auto* preset = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i));
        // The array index is the preset number, which fixes the order, and selecting that number
        // must give back the listed name.
        EXPECT_EQ(preset->presetNumber, i);
        ASSERT_EQ(selectPreset(unit, static_cast<SInt32>(i)), noErr);
        EXPECT_EQ(presentPresetName(unit), toStdString(preset->presetName));
        EXPECT_NE(toStdString(preset->presetName), "");
    }
}

TEST(FactoryPresets, SelectingLoadsTheSettingsAndKeepsAGivenName) {
    UnitInstance unit;
    const std::vector<float> defaults = parameters(unit);
    ASSERT_EQ(selectPreset(unit, 5), noErr);
    const std::vector<float> five = parameters(unit);
    EXPECT_NE(five, defaults);
    CFHolder<CFStringRef> mine(makeString("Mine"));
    // Selecting preset 0 in between shows that preset 5's values are loaded again, not left over
    // from before, while the given name replaces the preset's own name.
    ASSERT_EQ(selectPreset(unit, 0), noErr);
    ASSERT_EQ(selectPreset(unit, 5, mine), noErr);
    EXPECT_EQ(parameters(unit), five);
    EXPECT_EQ(presentPresetName(unit), "Mine");
}

TEST(FactoryPresets, NumbersOutsideTheListAreRefused) {
    UnitInstance unit;
    ASSERT_EQ(selectPreset(unit, 3), noErr);
    const std::vector<float> before = parameters(unit);
    const std::string name = presentPresetName(unit);
    // The count itself, one past it and the largest SInt32 are all refused, and afterwards the
    // values and name set by preset 3 must still hold.
    for (SInt32 number : {kNumFactoryPresets, kNumFactoryPresets + 1, 0x7FFFFFFF}) {
        EXPECT_EQ(selectPreset(unit, number), kAudioUnitErr_InvalidPropertyValue) << number;
    }
    EXPECT_EQ(parameters(unit), before);
    EXPECT_EQ(presentPresetName(unit), name);
}
