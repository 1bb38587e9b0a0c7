/*
 * Wraps the host's array of field pointers: each field is looked up once at construction and then
 * read or written word by word, as floats or integers by reinterpreting the same 32 bits. A
 * missing field leaves a null pointer, so callers check valid() before any other access. The ramp
 * accessors work together: startRampSegment moves the stored previous target into the start word
 * and derives the per-frame increment. The scratch pointers span two environment words each.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "product/dsp/DSPLayout.h"

// Typed access to the DSP context fields. The fields are arrays of 32-bit words; a few hold
// integers among floats (link switch, meter selects, clip flag, ramp control).
namespace VelmoranMC::Kernel {

class ContextView {
public:
    // Keeps only raw pointers into the context: the view owns nothing and must not outlive the
    // context it was built from.
    explicit ContextView(void** context)
        : environment_(word(context, Layout::kFieldEnvironment)),
          rampControl_(word(context, Layout::kFieldRampControl)),
          rampStart_(word(context, Layout::kFieldRampStart)), statics_(word(context, Layout::kFieldStatic)),
          outputs_(word(context, Layout::kFieldOutput)),
          rampIncrement_(word(context, Layout::kFieldRampIncrement)),
          rampTarget_(word(context, Layout::kFieldRampTarget)),
          rampPrevious_(word(context, Layout::kFieldRampPrevious)),
          rampWeight_(word(context, Layout::kFieldRampWeight)) {}

    // Every field the callback touches exists.
    bool valid() const {
        return environment_ && rampControl_ && rampStart_ && statics_ && outputs_ && rampIncrement_ &&
               rampTarget_ && rampPrevious_ && rampWeight_;
    }

    int32_t channels() const { return asInt(environment_[Layout::kEnvInputChannels]); }

    // A pointer is wider than one 32-bit word, so it is copied bytewise across two words rather
    // than read through a cast, which also avoids any alignment requirement.
    void* scratchB() const {
        void* pointer = nullptr;
        std::memcpy(&pointer, environment_ + Layout::kEnvScratchB, sizeof pointer);
        return pointer;
    }
    void setScratchPointers(void* scratchA, void* scratchB) {
        std::memcpy(environment_ + Layout::kEnvScratchA, &scratchA, sizeof scratchA);
        std::memcpy(environment_ + Layout::kEnvScratchB, &scratchB, sizeof scratchB);
    }

    // word indexes the ramp-control field; see the RampControl layout for what each word holds.
    int32_t rampControl(int word) const { return asInt(rampControl_[word]); }
    float rampFactor() const { return std::bit_cast<float>(rampControl_[Layout::kRampFactor]); }
    // Stored as the integer's two's-complement bits, not converted to float.
    void setRampPosition(int32_t position) {
        rampControl_[Layout::kRampPosition] = static_cast<uint32_t>(position);
    }

    float rampStart(int i) const { return asFloat(rampStart_[i]); }
    float rampIncrement(int i) const { return asFloat(rampIncrement_[i]); }
    float rampTarget(int i) const { return asFloat(rampTarget_[i]); }
    void setRampStart(int i, float value) { rampStart_[i] = asWord(value); }

    // A new ramp segment for ramped value i: it moves from the previous target to the current one.
    void startRampSegment(int i, float factor) {
        const float target = asFloat(rampTarget_[i]);
        const float start = asFloat(rampPrevious_[i]);
        rampStart_[i] = asWord(start);
        rampPrevious_[i] = asWord(target);
        // Example: previous 0.0, target 1.0, factor 1/64, weight 1 gives 0.015625, so 64 frames of
        // increments reach the target; weight scales that rate.
        rampIncrement_[i] = asWord((target - start) * factor * asFloat(rampWeight_[i]));
    }

    float constant(int i) const { return asFloat(statics_[i]); }
    int32_t constantInt(int i) const { return asInt(statics_[i]); }

    // Whole fields, for the forms that move a group of per-channel values at once.
    const uint32_t* rampStartWords() const { return rampStart_; }
    uint32_t* rampStartWords() { return rampStart_; }
    const uint32_t* rampIncrementWords() const { return rampIncrement_; }
    const uint32_t* staticWords() const { return statics_; }
    const uint32_t* outputWords() const { return outputs_; }
    uint32_t* outputWords() { return outputs_; }

    float output(int i) const { return asFloat(outputs_[i]); }
    void setOutput(int i, float value) { outputs_[i] = asWord(value); }
    int32_t outputInt(int i) const { return asInt(outputs_[i]); }
    void setOutputInt(int i, int32_t value) { outputs_[i] = static_cast<uint32_t>(value); }

private:
    static uint32_t* word(void** context, int field) { return static_cast<uint32_t*>(context[field]); }
    static float asFloat(uint32_t w) { return std::bit_cast<float>(w); }
    static uint32_t asWord(float f) { return std::bit_cast<uint32_t>(f); }
    // Conversion is modular, so words above 0x7FFFFFFF come back negative; setOutputInt and
    // setRampPosition invert it.
    static int32_t asInt(uint32_t w) { return static_cast<int32_t>(w); }

    uint32_t* environment_;
    uint32_t* rampControl_;
    uint32_t* rampStart_;
    uint32_t* statics_;
    uint32_t* outputs_;
    uint32_t* rampIncrement_;
    uint32_t* rampTarget_;
    uint32_t* rampPrevious_;
    uint32_t* rampWeight_;
};

} // namespace VelmoranMC::Kernel
