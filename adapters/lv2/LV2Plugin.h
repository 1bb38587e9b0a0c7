#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adapters/lv2/LV2Events.h"
#include "adapters/lv2/LV2Identity.h"
#include "adapters/lv2/LV2PortLayout.h"
#include "adapters/lv2/LV2PortValues.h"
#include "adapters/lv2/LV2URIDs.h"
#include "lv2/core/lv2.h"
#include "lv2/state/state.h"

class LV2HostInterface;
class TQEffectInterface;
class TQEffectRunner;

// One instance of an LV2 plug-in variant: the runner with the effect, the ports, the state.
// run() is the render thread and allocates nothing and takes no lock; every other operation is
// the host's instantiation thread, never concurrent with run().
class LV2Plugin : private LV2Events::Sink {
public:
    // The largest block processed at once; longer runs are processed in pieces.
    static constexpr int32_t kMaxBlock = 8192;
    static constexpr int32_t kDefaultBlock = 1024;
    // The rates the effect is made for.
    static constexpr double kMinSampleRate = 8000.0;
    static constexpr double kMaxSampleRate = 768000.0;

    // Null when the rate is outside the effect's range or the effect cannot be made.
    static LV2Plugin* create(LV2Identity::Variant variant, double sampleRate, const char* bundlePath,
                             const LV2_Feature* const* features);
    ~LV2Plugin();
    LV2Plugin(const LV2Plugin&) = delete;
    LV2Plugin& operator=(const LV2Plugin&) = delete;

    void connectPort(uint32_t port, void* data);
    void activate();
    void deactivate();
    void run(uint32_t frames);

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    // A missing, foreign, damaged or truncated state is refused and changes nothing.
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    // For the UI (instance access). Main thread.
    TQEffectInterface* effect() const;
    LV2HostInterface& hostInterface() const { return *hostInterface_; }
    const LV2PortLayout& layout() const { return layout_; }
    const LV2PortValues& portValues() const { return *portValues_; }
    const std::string& bundlePath() const { return bundlePath_; }
    int32_t blockSize() const { return blockSize_; }

private:
    LV2Plugin(LV2Identity::Variant variant, double sampleRate, const char* bundlePath,
              const LV2_URID_Map& map, int32_t blockSize);
    bool allocate();
    void applyControlPorts();
    // The control ports' values that differ from what was last taken from them (bits per
    // parameter; false where nothing differs).
    bool pendingControls(std::vector<uint32_t>& bits, std::vector<uint8_t>& pending) const;
    void noteRestore();
    bool hostFollowedRestore() const;
    uint32_t takenBits(size_t n, bool settling, bool followed) const;
    int32_t stateToSave(std::vector<uint8_t>& chunk);
    void writeOutputPorts();
    void processPiece(uint32_t offset, int32_t frames);
    void midi(const LV2Events::MidiMessage& message, uint32_t frame) override;
    void position(const LV2Events::TimePosition& position) override;

    struct PrivateMap;
    std::unique_ptr<PrivateMap> privateMap_;
    LV2Identity::Variant variant_;
    double sampleRate_;
    std::string bundlePath_;
    LV2_URID_Map map_;
    LV2URIDs urids_;
    int32_t blockSize_;
    std::unique_ptr<TQEffectRunner> runner_;
    std::unique_ptr<LV2HostInterface> hostInterface_;
    LV2PortLayout layout_;
    LV2_URID stateKey_ = 0;
    LV2_URID locksKey_ = 0;
    LV2_URID midiMapKey_ = 0;

    // Ports as the host connected them (null: not connected).
    std::vector<const float*> mainInputs_;
    std::vector<const float*> keyInputs_;
    std::vector<float*> outputs_;
    std::vector<const float*> controls_;
    std::vector<float*> meters_;
    float* light_ = nullptr;
    float* latency_ = nullptr;
    const LV2_Atom_Sequence* events_ = nullptr;

    std::unique_ptr<LV2PortValues> portValues_;
    // The value last taken from each control port (its bits); run() applies a port whose value
    // differs. A restore wins over the values the ports held before it, while any a host writes
    // afterwards count: the restore notes both the ports' values before it and the restored
    // values, and the next run (or a save before it) settles which the ports are compared with.
    // Atomic: a host may save or restore while another thread runs.
    std::unique_ptr<std::atomic<uint32_t>[]> takenControlBits_;
    std::unique_ptr<std::atomic<uint32_t>[]> beforeRestoreBits_;
    std::unique_ptr<std::atomic<uint32_t>[]> restoredBits_;
    std::atomic<bool> restoreToSettle_{false};

    // Work buffers, kMaxBlock floats each: the effect's outputs and silence for missing inputs.
    std::vector<std::vector<float>> work_;
    std::vector<float> silence_;
    std::vector<float*> inputPointers_;
    std::vector<float*> outputPointers_;

    bool timelineKnown_ = false;
    double beatsPerBar_ = 4.0;
};
