#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audiounit/ProductUnit.h"
#include "common/ScopedVariable.h"
#include "common/TemporaryFolder.h"
#include "corefoundation/CFTestHelpers.h"
#include "sdk/audiounit/AudioUnit.h"
#include "sdk/corefoundation/CoreFoundation.h"

constexpr int kNumParameters = 31;
constexpr int kNumFactoryPresets = 31;

// A fresh empty folder below the test's temporary home.
std::string freshFolder(const std::string& name);

// The product's preset folder below a library folder.
std::string presetFolder(const std::string& library);

CFDictionaryRef copyClassInfo(AudioUnit unit);
OSStatus setClassInfo(AudioUnit unit, CFPropertyListRef state);
OSStatus selectPreset(AudioUnit unit, SInt32 number, CFStringRef name = nullptr);
std::string presentPresetName(AudioUnit unit);
std::vector<float> parameters(AudioUnit unit);
std::vector<uint8_t> stateData(CFDictionaryRef classInfo);
// The property list a file holds, or null.
CFPropertyListRef copyPropertyListFile(const std::string& path, CFPropertyListFormat* format = nullptr);
