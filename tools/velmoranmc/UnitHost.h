#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/audiounit/AudioUnitProperties.h"
#include "tools/velmoranmc/ParameterModel.h"
#include "tools/velmoranmc/ToolError.h"

namespace velmoranmc {

// The registration the tool looks for (any component type: the subtype and maker name it).
constexpr OSType kProductSubType = 0x566C4D43;      // 'VlMC'
constexpr OSType kProductManufacturer = 0x54717A6D; // 'Tqzm'

struct FactoryPreset {
    int32_t number = 0;
    std::string name;
};

// The linear gain each compressor stage applied in the last render call, per channel (1: no
// reduction).
struct StageGains {
    float optical[2] = {1.0f, 1.0f};
    float discrete[2] = {1.0f, 1.0f};
};

// Audio handed to the unit's input callbacks for the block being rendered.
struct InputFeed {
    const float* const* channels = nullptr;
    uint32_t channelCount = 0;
    uint32_t frames = 0;
};

// One instance of the component, reached only through the Audio Unit system's host calls.
class UnitHost {
public:
    UnitHost() = default;
    ~UnitHost();
    UnitHost(const UnitHost&) = delete;
    UnitHost& operator=(const UnitHost&) = delete;

    // Finds the component in `folder` (or the built bundle's folder, then the user's component
    // folder) and opens an instance.
    bool open(const std::optional<std::string>& folder, ToolError& error);

    AudioUnit unit() const { return unit_; }
    const std::string& componentName() const { return componentName_; }
    const AudioComponentDescription& description() const { return description_; }
    uint32_t componentVersion() const { return componentVersion_; }
    const std::string& searchedFolders() const { return searchedFolders_; }
    // The bundle the component was opened from.
    const std::string& componentPath() const { return componentPath_; }

    // Channel pairs the unit accepts; empty when it does not say.
    std::vector<AUChannelInfo> supportedChannels();

    bool describeParameters(std::vector<ParameterDescription>& out, ToolError& error);
    float parameterValue(uint32_t id);
    bool setParameterValue(uint32_t id, float hostValue, ToolError& error);
    // The unit's text of a host value, with unit; empty when it has none.
    std::string displayText(uint32_t id, float hostValue);
    // The unit's own reading of a text as a host value.
    std::optional<float> parseText(uint32_t id, const std::string& text);
    ValueTexts valueTexts(uint32_t id);

    bool factoryPresets(std::vector<FactoryPreset>& out, ToolError& error);
    bool selectFactoryPreset(const FactoryPreset& preset, ToolError& error);
    // The current preset's name as the unit reports it; empty when it has none.
    std::string presentPresetName();

    // Class info: the unit's whole state as a property list. The caller releases the copy.
    bool copyClassInfo(CFPropertyListRef& out, ToolError& error);
    bool restoreClassInfo(CFPropertyListRef classInfo, const std::string& source, ToolError& error);

    // Formats, maximum frames, input callbacks and initialisation. keyChannels 0: no key input.
    bool prepare(double sampleRate, uint32_t inputChannels, uint32_t outputChannels, uint32_t keyChannels,
                 uint32_t maxFrames, ToolError& error);
    // Renders one block; `main` and `key` must stay valid during the call. Without lent buffers the
    // unit renders into its own (in place where it can) and the result is copied to `outputs`.
    bool render(int64_t sampleTime, uint32_t frames, const InputFeed& main, const InputFeed& key,
                float* const* outputs, ToolError& error, bool lendBuffers = true);
    // False when the unit does not tell (a unit without the adapter's private property).
    bool stageGains(StageGains& out);
    // The status of the last render call.
    OSStatus lastRenderStatus() const { return lastRenderStatus_; }
    // Back to the uninitialised state, where formats and maximum frames may change, and again.
    void uninitialize();
    OSStatus initialize();
    // Lets the unit's timers run, as a host's main loop does between render calls.
    void pumpRunLoop();

    // "-10868 (format not supported)".
    static std::string statusText(OSStatus status);

private:
    static OSStatus feedInput(void* refCon, AudioUnitRenderActionFlags* flags,
                              const AudioTimeStamp* timeStamp, UInt32 bus, UInt32 frames,
                              AudioBufferList* data);
    bool setStreamFormat(AudioUnitScope scope, AudioUnitElement element, double sampleRate, uint32_t channels,
                         const char* what, ToolError& error);

    AudioUnit unit_ = nullptr;
    bool initialized_ = false;
    std::string componentName_;
    AudioComponentDescription description_{};
    uint32_t componentVersion_ = 0;
    std::string searchedFolders_;
    std::string componentPath_;
    uint32_t outputChannels_ = 0;
    OSStatus lastRenderStatus_ = noErr;
    InputFeed main_{}, key_{};
    std::vector<uint8_t> outputList_; // AudioBufferList storage
};

} // namespace velmoranmc
