#pragma once

#include "VmcVersion.h"

#include "framework/effect/TQEffectBase.h"

namespace VelmoranMC {

// The product's layer over the framework effect: identity, state chunk, bus names, page tables,
// links, MIDI-mapping file.
class TQEffect : public TQEffectBase {
public:
    TQEffect(int32_t numParameters, int32_t numBanks);

    // Identity
    TQVersion getVersion() override { return {VMC_VERSION_MAJOR, VMC_VERSION_MINOR, VMC_VERSION_PATCH}; }
    const char* getVersionString() override { return "v" VMC_VERSION_TEXT; }
    const char* getProductName() override { return "Velmoran Mastering Compressor"; }
    const char* getShortName() override { return "VelmoranMC"; }
    const char* getEffectName() override { return "Velmoran Mastering Compressor"; }
    const char* getVendorName() override { return "Corvane"; }
    const char* getProductString() override { return "Velmoran Mastering Compressor"; }
    int32_t getUniqueID() override { return TQFourCC("VlMC"); }
    int32_t getManufacturerID() override { return TQFourCC("Tqzm"); }
    TQVersion getFrameworkVersion() override { return {7, 2, 0}; }
    int32_t getMidiChannelMode() override { return 1; }
    bool isNativeProcessor() override { return false; }
    TQProcessCallback getProcessCallback() override;

    // State chunk (VelmoranMCEffectState.cpp)
    int32_t saveState(uint8_t* buffer, int32_t size) override;
    int32_t loadState(const uint8_t* data, int32_t size) override;

    // Page tables, product links and the mapping file (VelmoranMCEffectLinks.cpp)
    int32_t getPageTableXML(char* buffer, int32_t size) override;
    bool getManualPath(char* buffer, int32_t maxLength) override;
    bool getDownloadsURL(char* buffer, int32_t maxLength) override;
    bool getProductPageURL(char* buffer, int32_t maxLength) override;

private:
    // Parts of loadState; the chunk's layout has been checked before they run.
    void loadParameterEntries(const uint8_t* data, int32_t entryCount, int32_t valuesPerEntry);
    void loadLegacyRuns(const uint8_t* data, int32_t valuesPerRun);
    void loadControllerMap(const uint8_t* data, int32_t position, int32_t pairCount);
};

} // namespace VelmoranMC
