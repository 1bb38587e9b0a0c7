#pragma once

#include <gtest/gtest.h>

#include "adapters/audiounit/AUAdapter.h"
#include "audiounit/UnitProperties.h"
#include "sdk/audiounit/AudioUnit.h"

// The product's registration.
constexpr OSType kProductType = 0x61756D66;         // 'aumf'
constexpr OSType kProductSubtype = 0x566C4D43;      // 'VlMC'
constexpr OSType kProductManufacturer = 0x54717A6D; // 'Tqzm'

// The component of the built bundle, found through the registry in the build tree's folder.
AudioComponent productComponent();

// One instance of the product, opened and closed through the system calls.
class UnitInstance {
public:
    UnitInstance();
    ~UnitInstance();
    UnitInstance(const UnitInstance&) = delete;
    UnitInstance& operator=(const UnitInstance&) = delete;

    AudioUnit get() const { return unit_; }
    operator AudioUnit() const { return unit_; }
    // Closes early (for tests of closing); later calls do nothing.
    OSStatus dispose();
    // The adapter through its private property, as the bundle's editor view finds it.
    AUAdapter* adapter() const;
    TQEffectInterface* effect() const { return adapter()->getEffect(); }

private:
    AudioUnit unit_ = nullptr;
};
