#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/effect/TQEffectBase.h"
#include "framework/effect/TQHostInterface.h"
#include "hosts/StubHost.h"

// Six parameters for editor tests: 0 continuous "Gain" in dB (default 0.5), 1 three steps
// ("Low", "Mid", "High"), 2 continuous "Mix" in % (default 0.25), 3 two steps "Off"/"On",
// 4 and 5 continuous. Two output values (meters), two lights. MIDI flags on request.
class EditorTestEffect : public TQEffectBase {
public:
    EditorTestEffect();
    int32_t getParameterSteps(int32_t index) override;
    float getParameterDefault(int32_t index) override;
    void getParameterName(int32_t index, char* buffer, int32_t maxLength) override;
    bool getParameterDisplayForValue(int32_t index, char* buffer, int32_t maxLength, float value) override;
    void getParameterUnit(int32_t index, char* buffer, int32_t maxLength) override;
    float parseParameterText(int32_t index, const char* text) override;
    uint32_t getFeatureFlags() override { return features; }
    const char* getShortName() override { return "EditorTest"; }
    float getOutputValue(int32_t index) override;
    void getOutputDisplayWithUnit(int32_t index, char* buffer, int32_t maxLength) override;
    int32_t getLightState(int32_t index) override;
    void notifyHost12() override { ++lightClicks; }
    // The current bank's values as the state, so that undo can be exercised.
    int32_t saveState(uint8_t* buffer, int32_t size) override;
    int32_t loadState(const uint8_t* data, int32_t size) override;

    uint32_t features = 0;
    float outputs[2] = {0.0f, 0.0f};
    int32_t lights[2] = {0, 0};
    int32_t lightClicks = 0;
};

struct EditorHostCall {
    std::string what;
    int32_t index;
    float value;
};

// Records what an editor asks of its host; AutomateParameter also writes the value into the
// effect as a real host does.
class RecordingEditorHost : public StubHost {
public:
    // Attaches itself to the effect, as a host adapter does.
    explicit RecordingEditorHost(TQEffectInterface* effect, int32_t format = 1)
        : effect_(effect), format_(format) {
        if (effect_ != nullptr) effect_->attachHost(this);
    }
    ~RecordingEditorHost() override {
        if (effect_ != nullptr && effect_->getHost() == this) effect_->detachHost();
    }
    std::vector<EditorHostCall> calls;
    bool takeContextClicks = false;
    std::string hostName = "Test Host";
    int32_t resizeWidth = 0, resizeHeight = 0;

    std::vector<std::string> sequence() const;
    int32_t count(const std::string& what) const;
    void clear() { calls.clear(); }

    int32_t GetPlugInFormat() override { return format_; }
    bool GetHostName(char* buffer, int32_t length) override;
    void AutomateParameter(int32_t index, float value) override;
    // The effect hears of the gesture too (undo snapshots, the learn target), as from a real host.
    void BeginEdit(int32_t index) override {
        calls.push_back({"beginEdit", index, 0});
        if (effect_) effect_->beginEdit(index);
    }
    void EndEdit(int32_t index) override { calls.push_back({"endEdit", index, 0}); }
    void BeginTouch(int32_t index) override { calls.push_back({"beginTouch", index, 0}); }
    void EndTouch(int32_t index) override { calls.push_back({"endTouch", index, 0}); }
    bool ResizeEditor(int32_t width, int32_t height) override;
    bool ContextClick(double x, double y, int32_t buttons) override;

private:
    TQEffectInterface* effect_;
    int32_t format_;
};
