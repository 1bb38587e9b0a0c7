#pragma once

#include <atomic>
#include <cstdint>

#include "framework/effect/TQEffectTypes.h"
#include "product/effect/CoefficientModel.h"
#include "product/effect/TQInterpolator.h"

class TQDSPFloatInterface;
class TQEffectInterface;
class TQMutex;

namespace VelmoranMC {

class CoefficientUpload;

// Raw output values: the two needles, the output level, then each stage's applied linear gain for
// channels 1 and 2 (1: no reduction).
enum OutputValue : int32_t {
    kOutputNeedle1 = 0,
    kOutputNeedle2 = 1,
    kOutputLevel = 2,
    kOutputOpticalGain = kTQOutputStage1Gain,  // + channel
    kOutputDiscreteGain = kTQOutputStage2Gain, // + channel
};
static_assert(kOutputDiscreteGain == kOutputOpticalGain + 2, "the stage gains are read as one run");

// The effect-side coefficient state: the circuit model, the meter read-back and the interpolator.
//
// Notifications arrive on the main thread and on the render thread (automation, MIDI controllers,
// resets, every processed block). Each one only records its work in atomic masks; whoever then
// holds the coefficient mutex (taken with a try-lock, never waited for) does all recorded work and
// looks again after letting go, so work left by a thread that found the mutex busy is never lost.
// The DSP host calls uploadToDSP only on a thread that may write the fields (the render thread
// while the host may render), so the main thread computes but never uploads then.
class CoefficientEngine {
public:
    CoefficientEngine(TQEffectInterface& effect, TQMutex& mutex);

    // Computes the model values a notification changes (no DSP access).
    void handleNotification(int32_t code, int32_t index);
    // Computes what is still pending and writes it into the DSP fields.
    void uploadToDSP(TQDSPFloatInterface* dsp, int32_t code, int32_t index);

    // Meter values as the effect publishes them; safe from any thread.
    float getOutputValueRaw(int32_t index) const;
    float getOutputValue(int32_t index) const;
    int32_t getLightState(int32_t index) const;

    // For inspection by the effect's owner; read only under the coefficient mutex.
    const CoefficientModel& model() const { return model_; }
    TQHelpers::TQInterpolator& interpolator() { return interpolator_; }

private:
    void service(TQDSPFloatInterface* dsp);
    bool hasWork(bool withDSP) const;
    void computePending();
    struct ControlRow;
    static const ControlRow* rowOf(int32_t index);
    static int32_t setOf(int32_t index);
    void computeParameter(int32_t index, uint64_t& uploads, uint32_t& events);
    void uploadPending(TQDSPFloatInterface& dsp);
    void uploadParameter(CoefficientUpload& upload, int32_t index);
    void readMeters(TQDSPFloatInterface& dsp);
    void readStageGains(TQDSPFloatInterface& dsp);
    void restMeters();
    void writeRestingMeters(TQDSPFloatInterface& dsp);
    bool isDualMono();
    int32_t askedFactor();
    void switchRate(uint64_t& parameters, uint32_t& uploads);

    TQEffectInterface& effect_;
    TQMutex& mutex_;
    CoefficientModel model_;
    TQHelpers::TQInterpolator interpolator_;

    // The oversampling factor the model's rate values are computed for; under the mutex.
    int32_t kernelFactor_ = 1;

    std::atomic<uint64_t> computeParameters_{0};
    std::atomic<uint32_t> computeEvents_{0};
    std::atomic<uint64_t> uploadParameters_{0};
    std::atomic<uint32_t> uploadEvents_{0};

    std::atomic<double> meterLevels_[2] = {0.0, 0.0};
    std::atomic<double> outputLevel_{0.0};
    std::atomic<double> vuScale_{1.0};
    std::atomic<int32_t> clipIndicator_{0};
    // Optical channels 1 and 2, then discrete channels 1 and 2.
    std::atomic<float> stageGains_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace VelmoranMC
