#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

#include "framework/dsp/TQAlignedWordMemory.h"
#include "framework/dsp/TQDSPFloatInterface.h"
#include "framework/dsp/TQDSPMemory.h"
#include "framework/effect/TQEffectTypes.h"

// The native DSP host: owns the fields the processing callback reads, turns the effect's
// notifications into allocation (attach) and ramp set-up (reset), and runs the callback.
// Memory is allocated only on attach; setters, getters and process never allocate.
//
// Fields are written by one thread at a time. While the format host may render, only the thread
// inside the render call writes them: a notification from any other thread passes to the effect's
// handleNotification at once, but its upload (and a reset's ramp set-up) is recorded and carried
// out by the render thread before its next callback. Attach and detach write at once: the format
// host never renders during them.
class TQDSPFloatHost : public TQDSPFloatInterface {
public:
    // Main plus key channels of the widest configuration.
    static constexpr int32_t kMaxChannelPointers = 16;
    explicit TQDSPFloatHost(TQEffectInterface* effect);
    ~TQDSPFloatHost() override;
    TQDSPFloatHost(const TQDSPFloatHost&) = delete;
    TQDSPFloatHost& operator=(const TQDSPFloatHost&) = delete;

    TQEffectInterface* getEffect() override { return effect_; }
    void setFloat(int32_t index, TQDSPValueKind kind, float value, float weight) override;
    void setDouble(int32_t index, TQDSPValueKind kind, double value) override;
    void setInt(int32_t index, int32_t value, TQDSPValueKind kind) override;
    void setFloatArray(int32_t start, const float* values, int32_t count, TQDSPValueKind kind, int32_t stride,
                       float weight, int32_t offset) override;
    void setDoubleArray(int32_t start, const double* values, int32_t count, TQDSPValueKind kind,
                        int32_t stride, int32_t offset) override;
    void fillFloat(int32_t start, int32_t count, TQDSPValueKind kind, int32_t stride, int32_t offset,
                   float value, float weight) override;
    void zeroRange(int32_t offset, int32_t count, TQDSPValueKind kind) override;
    void setIntArray(int32_t start, const int32_t* values, int32_t count, TQDSPValueKind kind, int32_t stride,
                     int32_t offset) override;
    void fillInt(int32_t start, int32_t count, TQDSPValueKind kind, int32_t stride, int32_t offset,
                 int32_t value) override;
    float getFloat(int32_t index, TQDSPValueKind kind) override;
    int32_t getInt(int32_t index, TQDSPValueKind kind) override;
    void getFloatArray(int32_t start, float* out, int32_t count, TQDSPValueKind kind, int32_t stride,
                       int32_t offset) override;
    void getDoubleArray(int32_t start, double* out, int32_t count, TQDSPValueKind kind, int32_t stride,
                        int32_t offset) override;
    void getIntArray(int32_t start, int32_t* out, int32_t count, TQDSPValueKind kind, int32_t stride,
                     int32_t offset) override;
    bool registerPrivateData(int32_t key, TQDSPPrivateData* object) override;
    TQDSPPrivateData* findPrivateData(int32_t key) override;
    int32_t getNumFields() override { return kTQNumDSPFields; }
    bool getFieldSize(int32_t field, int32_t* size, int32_t* kind) override;
    void getScratchSizes(int32_t* fieldA, int32_t* sizeA, int32_t* fieldB, int32_t* sizeB) override;
    void notify(int32_t code, int32_t index, int32_t value) override;
    // Runs the effect's callback; outputs are silenced instead while the fields are missing.
    void process(float** inputs, float** outputs, int32_t frames) override;
    void* getFieldPointer(int32_t field) override;
    void markWritten(int32_t field, int32_t offset, int32_t count) override;
    void markRequested(int32_t field, int32_t offset, int32_t count) override;
    void clearWritten(int32_t field, int32_t offset, int32_t count) override;
    void clearRequested(int32_t field, int32_t offset, int32_t count) override;
    bool findWrittenField(int32_t* field, int32_t* first, int32_t* count) override;
    bool findRequestedField(int32_t* field, int32_t* first, int32_t* count) override;
    int32_t kindToField(TQDSPValueKind kind) override;

    // Set by the format host while it may render (between initialisation and clean-up).
    void setRenderingPossible(bool possible);
    // Around every render call on the render thread: notifications from that thread upload at once.
    void beginRender();
    void endRender();
    // True when the calling thread may write the fields now.
    bool mayWriteFields() const;

    // Host-side inspection.
    TQDSPMemory* getFieldMemory(int32_t field);
    TQAlignedWordMemory* getScratchMemory(int32_t field);
    int32_t getWeightCount() const { return weightCount_; }
    const float* getWeights() const { return weights_.get(); }
    float getRampFactor() const { return rampFactor_; }
    // False until an attach has allocated every field it asked for.
    bool isAllocated() const { return allocated_; }

private:
    // The memory of the kind's field when index lies inside it.
    TQDSPMemory* fieldForValue(TQDSPValueKind kind, int32_t index);
    void allocate();
    void setUpRamps();
    void destroyPrivateData();
    void writeWord(TQDSPMemory* memory, int32_t index, uint32_t word);
    bool findField(bool written, int32_t* field, int32_t* first, int32_t* count);
    // Uploads and ramp set-ups recorded by other threads, in code order.
    void runDeferredWork();

    TQEffectInterface* effect_;
    TQDSPResourceRecord resources_;
    std::unique_ptr<TQDSPMemory> fields_[kTQNumDSPFields];
    std::unique_ptr<TQAlignedWordMemory> scratch_[2];
    void* context_[kTQNumDSPFields] = {};
    std::unique_ptr<float[]> weights_;
    int32_t weightCount_ = -1;
    int32_t weightCapacity_ = -1;
    float rampFactor_ = 0.0f;
    bool allocated_ = false;
    // Frames per callback the scratch memories were sized for (the effect's block size at allocation).
    int32_t blockFrames_ = 0;
    int32_t inputPointers_ = 0;
    int32_t outputPointers_ = 0;
    std::map<int32_t, std::unique_ptr<TQDSPPrivateData>> privateData_;

    std::atomic<bool> renderingPossible_{false};
    // The thread inside the render call; a null handle when none is.
    std::atomic<pthread_t> renderThread_{};
    // One bit per notification code whose upload waits for the render thread.
    std::atomic<uint64_t> deferredCodes_{0};
};
