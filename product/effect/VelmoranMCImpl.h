#pragma once

#include <memory>

#include "framework/effect/TQPlainRange.h"
#include "framework/platform/TQMutex.h"
#include "product/effect/VelmoranMCEffect.h"
#include "product/effect/VelmoranMCParameters.h"

namespace VelmoranMC {
class CoefficientEngine;
}

// The compressor effect itself, whole (no pimpl): parameter table, factory presets, coefficient
// update.
class VelmoranMCImpl : public VelmoranMC::TQEffect, public TQPlainValueInterface {
public:
    VelmoranMCImpl();
    ~VelmoranMCImpl() override;

    // Parameter table (VelmoranMCImpl.cpp)
    int32_t getParameterID(int32_t index) override;
    float getParameterDefault(int32_t index) override;
    uint32_t getParameterFlags(int32_t index) override;
    int32_t getParameterSteps(int32_t index) override;
    float parseParameterText(int32_t index, const char* text) override;
    void setParameter(int32_t index, float value, bool fromHost) override;
    void getParameterName(int32_t index, char* buffer, int32_t maxLength) override;
    bool getParameterDisplayForValue(int32_t index, char* buffer, int32_t maxLength, float value) override;
    void getParameterUnit(int32_t index, char* buffer, int32_t maxLength) override;
    bool getParameterPlainRange(int32_t index, TQPlainRange& range) override;
    uint32_t getFeatureFlags() override {
        return kTQFeatureReservedA | kTQFeatureKeyInput | kTQFeatureReservedB | kTQFeatureUndo; // 0xE2
    }
    int32_t getProductCount() override { return 2; }
    bool isChannelConfigSupported(int32_t inputs, int32_t outputs) override;
    int32_t getNumMeters() override { return VelmoranMC::kNumMeters; }
    void getOutputName(int32_t index, char* buffer, int32_t maxLength) override;
    bool getOutputDisplayForValue(int32_t index, char* buffer, int32_t maxLength, float value) override;
    void getOutputUnit(int32_t index, char* buffer, int32_t maxLength) override;
    int32_t getPageTable(int32_t kind, int32_t pageSize, int32_t* out) override;
    TQEditorInterface* createEditor() override;

    // Factory presets (VelmoranMCPresets.cpp)
    int32_t getNumFactoryPresets() override;
    int32_t getFactoryPreset(int32_t index, char* name, int32_t nameMaxLength, uint8_t* data,
                             int32_t dataSize) override;

    // Coefficient update and meters (VelmoranMCImplDSP.cpp)
    void describeDSPResources(TQDSPResourceRecord& out) override;
    void handleNotification(int32_t code, int32_t index) override;
    void uploadToDSP(TQDSPFloatInterface* dspHost, int32_t code, int32_t index) override;
    // The delay the oversampling adds, in host frames, for the current setting; 0 at "Off". Reads
    // one atomic value: any thread, never blocks (the LV2 latency port is written from run).
    int32_t getLatencySamples() override;
    float getOutputValue(int32_t index) override;
    float getOutputValueRaw(int32_t index) override;
    int32_t getLightState(int32_t index) override;

private:
    // Guards what the main thread shares with the coefficient update; the render thread only try-locks it.
    TQMutex coefficientMutex_;
    std::unique_ptr<VelmoranMC::CoefficientEngine> coefficients_;
};

// The product's creation function.
TQEffectInterface* createVelmoranMCEffect();

// The panel lives in its own library (with the editor toolkit); the component registers its maker
// so that the effect itself needs no toolkit. Without one, createEditor answers null.
using VelmoranMCEditorMaker = TQEditorInterface* (*)(TQEffectInterface* effect);
void setVelmoranMCEditorMaker(VelmoranMCEditorMaker maker);
