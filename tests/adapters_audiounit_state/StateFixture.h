#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/audiounit/AudioUnit.h"
#include "sdk/corefoundation/CoreFoundation.h"

constexpr OSType kProductType = 0x61756D66;         // 'aumf'
constexpr OSType kProductSubtype = 0x566C4D43;      // 'VlMC'
constexpr OSType kProductManufacturer = 0x54717A6D; // 'Tqzm'
constexpr int kNumParameters = 31;
constexpr int kNumFactoryPresets = 31;

AudioComponent productComponent();

// One instance, opened and closed through the system calls.
class Unit {
public:
    Unit();
    ~Unit();
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;
    operator AudioUnit() const { return unit_; }

private:
    AudioUnit unit_ = nullptr;
};

// A fresh empty folder below the test's temporary home.
std::string freshFolder(const std::string& name);

// Points XDG_DATA_HOME (the user's library folder) elsewhere for its lifetime; null unsets it.
class ScopedDataHome {
public:
    explicit ScopedDataHome(const char* path);
    ~ScopedDataHome();

private:
    std::string previous_;
    bool hadPrevious_;
};

// The product's preset folder below a library folder.
std::string presetFolder(const std::string& library);

// Owned references, released at scope end.
template <typename T> class CFHolder {
public:
    explicit CFHolder(T ref = nullptr) : ref_(ref) {}
    ~CFHolder() {
        if (ref_ != nullptr) CFRelease(ref_);
    }
    CFHolder(const CFHolder&) = delete;
    CFHolder& operator=(const CFHolder&) = delete;
    T get() const { return ref_; }
    operator T() const { return ref_; }

private:
    T ref_;
};

CFDictionaryRef copyClassInfo(AudioUnit unit);
OSStatus setClassInfo(AudioUnit unit, CFPropertyListRef state);
OSStatus selectPreset(AudioUnit unit, SInt32 number, CFStringRef name = nullptr);
std::string presentPresetName(AudioUnit unit);
std::vector<float> parameters(AudioUnit unit);
std::vector<uint8_t> stateData(CFDictionaryRef classInfo);
std::string toStdString(CFStringRef string);
CFStringRef makeString(const char* text); // caller releases
std::vector<uint8_t> readFile(const std::string& path);
// The property list a file holds, or null.
CFPropertyListRef copyPropertyListFile(const std::string& path, CFPropertyListFormat* format = nullptr);
