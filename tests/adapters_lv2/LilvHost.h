#pragma once

#include <lilv/lilv.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "adapters/lv2/LV2Identity.h"
#include "lv2/atom/atom.h"
#include "lv2/options/options.h"
#include "lv2/urid/urid.h"

// A small in-process LV2 host on lilv for the tests: the world loads the build tree's bundle
// (LV2_PATH), instances get every port connected to buffers of their own.

// URIs to URIDs and back (main thread only).
class UridMap {
public:
    UridMap();
    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID urid) const;
    LV2_URID_Map* mapFeature() { return &map_; }
    LV2_URID_Unmap* unmapFeature() { return &unmap_; }

private:
    std::map<std::string, LV2_URID> ids_;
    std::vector<std::string> uris_;
    LV2_URID_Map map_;
    LV2_URID_Unmap unmap_;
};

class LilvHost {
public:
    // The one world of the test process, with LV2_PATH = the build tree's folder then the system's.
    static LilvHost& get();
    LilvWorld* world() const { return world_; }
    UridMap& urids() { return urids_; }
    const LilvPlugin* plugin(LV2Identity::Variant variant);
    std::string uri(LV2Identity::Variant variant);
    std::string stateKey();
    std::string locksKey();
    std::string midiMapKey();
    LilvNode* node(const char* uri);

private:
    LilvHost();
    ~LilvHost();
    LilvWorld* world_ = nullptr;
    UridMap urids_;
    std::map<std::string, LilvNode*> nodes_;
};

using Channels = std::vector<std::vector<float>>;

// One plug-in instance, activated, with its ports connected.
class LV2Instance {
public:
    static constexpr size_t kMaxHostBlock = 16384;
    explicit LV2Instance(LV2Identity::Variant variant, int32_t maxBlock = 512, double rate = 48000.0);
    ~LV2Instance();
    LV2Instance(const LV2Instance&) = delete;
    LV2Instance& operator=(const LV2Instance&) = delete;

    bool valid() const { return instance_ != nullptr; }
    int32_t channels() const { return channels_; }
    uint32_t portIndex(const char* symbol) const;
    float& port(uint32_t index) { return controls_[index]; }
    float& control(const char* symbol) { return controls_[portIndex(symbol)]; }
    void setPort(const char* symbol, const void* value, uint32_t size);

    // Renders the programme (main, then key channels when given) in blocks of the given sizes,
    // repeated. Events, when set, are handed with the next call only.
    Channels render(const Channels& main, const Channels& key, const std::vector<int32_t>& blocks);
    void runOnce(uint32_t frames);
    // runOnce in two steps: the pending events into the atom input, then the plug-in's run alone.
    void loadEvents();
    void runPlugin(uint32_t frames);
    // The next run's atom input (a sequence atom of at most the buffer's size).
    void setEvents(const std::vector<uint8_t>& sequence);

    // The state extension, called directly: every key with its type and bytes.
    struct StateValue {
        LV2_URID type = 0;
        std::vector<uint8_t> bytes;
        bool operator==(const StateValue&) const = default;
    };
    using StateValues = std::map<LV2_URID, StateValue>;
    StateValues saveValues();
    int restoreValues(const StateValues& values);
    // The effect's state chunk alone.
    std::vector<uint8_t> saveChunk();
    int restoreChunk(const void* data, size_t size, LV2_URID type, bool present = true);
    // Through lilv (port values and properties), as a host saves and restores sessions.
    LilvState* saveState();
    void restoreState(const LilvState* state);

    LilvInstance* lilv() const { return instance_; }
    const LilvPlugin* plugin() const { return plugin_; }

private:
    static const void* portValue(const char* symbol, void* self, uint32_t* size, uint32_t* type);
    static void setPortValue(const char* symbol, void* self, const void* value, uint32_t size, uint32_t type);

    const LilvPlugin* plugin_;
    LilvInstance* instance_ = nullptr;
    int32_t channels_;
    int32_t maxBlock_;
    std::vector<float> controls_;
    Channels audio_;
    std::vector<uint64_t> atomBuffer_;
    std::vector<uint8_t> pendingEvents_;
    int32_t blockLength_;
    LV2_Options_Option options_[2];
    LV2_Feature mapFeature_;
    LV2_Feature unmapFeature_;
    LV2_Feature optionsFeature_;
    const LV2_Feature* features_[4];
};

// Atom sequences for the MIDI input.
class SequenceBuilder {
public:
    SequenceBuilder();
    SequenceBuilder& midi(int64_t frame, std::vector<uint8_t> bytes);
    // Any event, with a stated body size that may differ from the bytes given.
    SequenceBuilder& raw(int64_t frame, LV2_URID type, uint32_t statedSize, std::vector<uint8_t> bytes);
    // The sequence atom; its stated size may be overridden.
    std::vector<uint8_t> build(int64_t statedSize = -1) const;

private:
    std::vector<uint8_t> events_;
};
