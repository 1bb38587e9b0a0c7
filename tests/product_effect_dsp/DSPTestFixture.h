/*
 * Wires an effect to a DSP host, with a RoutingHost forwarding the effect's DSP notifications into
 * that host, so a parameter change reaches the fields in one call. EffectFixture owns all three.
 * attach() must run before the field readers, and setStep turns a step into the normalised value
 * using tableSteps. Direct, fromLattice and magnitude rebuild a biquad from its five lattice words
 * and evaluate it on the unit circle, to compare with the analog magnitudes below.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

#include "framework/dsp/TQDSPFloatHost.h"
#include "framework/effect/TQDefaultHostInterface.h"
#include "product/effect/VelmoranMCImpl.h"
#include "product/effect/VelmoranMCParameters.h"

namespace dsptest {

using namespace VelmoranMC;

constexpr double kScale = 8.70142984443495;

// Step counts of the parameter table, so these tests do not depend on which table is linked in.
inline int32_t tableSteps(int32_t index) {
    static const int32_t channel[kControlsPerSet] = {2, 24, 24, 2, 24, 6, 6, 6, 24, 2, 3, 3};
    // The range from kFirstSetIndex up to kMode holds the per-set controls, so an index reduced
    // modulo kControlsPerSet picks the control.
    if (index >= kFirstSetIndex && index < kMode) return channel[(index - kFirstSetIndex) % kControlsPerSet];
    switch (index) {
    case kHardwireBypass:
    case kMode:
    case kKeyIn:
        return 2;
    case kBank:
        return 4;
    case kOversampling:
        return 3;
    default:
        return 1;
    }
}

class SteppedEffect : public VelmoranMCImpl {
public:
    int32_t getParameterSteps(int32_t index) override {
        return index >= 0 && index < kNumParameters ? tableSteps(index)
                                                    : VelmoranMCImpl::getParameterSteps(index);
    }
};

// Hands every notification of the effect to the DSP host, as the format adapter does.
class RoutingHost : public TQDefaultHostInterface {
public:
    RoutingHost(TQEffectInterface* effect, TQDSPFloatInterface* dsp)
        : TQDefaultHostInterface(effect, nullptr), dsp_(dsp) {}
    // Only code, index and the first argument reach the DSP host. The last two are dropped.
    void NotifyDsp(int32_t code, int32_t index, int32_t a, int32_t, int32_t) override {
        dsp_->notify(code, index, a);
    }

private:
    TQDSPFloatInterface* dsp_;
};

inline int32_t index(int32_t set, ChannelControl control) {
    return channelParameter(set, control);
}

template <typename Effect = SteppedEffect, typename Host = TQDSPFloatHost>
class EffectFixture : public ::testing::Test {
protected:
    void attach(int32_t inputs = 2, int32_t outputs = 2, float sampleRate = 48000.0f,
                int32_t blockSize = 512) {
        effect.setChannelConfig(inputs, outputs);
        effect.setSampleRateAndBlockSize(blockSize, sampleRate);
        effect.attachHost(&host);
        setStep(kMode, 1); // the product starts in Stereo
    }
    void setStep(int32_t parameter, int32_t step) {
        // Step over (steps - 1). For a 24-step control, step 6 gives 6/23, about 0.2609, and the
        // last step gives 1.
        effect.setParameter(parameter,
                            static_cast<float>(step) / static_cast<float>(tableSteps(parameter) - 1), false);
    }
    void setValue(int32_t parameter, float value) { effect.setParameter(parameter, value, false); }

    float word(int32_t field, int32_t i) {
        float value;
        // memcpy reads the 32-bit word as a float without reinterpreting the pointer type.
        std::memcpy(&value, static_cast<const uint32_t*>(dsp.getFieldPointer(field)) + i, sizeof value);
        return value;
    }
    int32_t intWord(int32_t field, int32_t i) {
        return static_cast<const int32_t*>(dsp.getFieldPointer(field))[i];
    }
    float ramp(int32_t i) { return word(kTQFieldRampTarget, i); }
    float constant(int32_t i) { return word(kTQFieldStatic, i); }
    float output(int32_t i) { return word(kTQFieldOutput, i); }
    int32_t channels() { return effect.getNumInputChannels(); }

    Effect effect;
    // Members initialise in declaration order, so the effect exists before dsp takes its address
    // and both exist before host.
    Host dsp{&effect};
    RoutingHost host{&effect, &dsp};
};

// Direct-form coefficients (b0, b1, a1, b2, a2) back from the five lattice values of channel k.
struct Direct {
    double b0, b1, a1, b2, a2;
};

inline Direct fromLattice(double v0, double v1, double k1, double v2, double k2) {
    // With v0 = 1 and the other four 0 this gives b0 = 1 and b1 = a1 = b2 = a2 = 0, the identity.
    // The sidechain test relies on this.
    return {v0 + v1 * k1 + v2 * k2, v1 + k1 * (1.0 + k2) * v2, k1 * (1.0 + k2), v2, k2};
}

inline double magnitude(const Direct& d, double fs, double frequency) {
    // z here stands for z^-1 = e^(-jw). At frequency 0, z = 1 and the result is (b0 + b1 + b2) /
    // (1 + a1 + a2).
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * frequency / fs);
    return std::abs((d.b0 + d.b1 * z + d.b2 * z * z) / (1.0 + d.a1 * z + d.a2 * z * z));
}

// Analog magnitudes the matched designs must meet.
inline double analogLowPass(double frequency, double corner, double q) {
    const double r = frequency / corner;
    // Second-order low-pass magnitude. At the corner r = 1, so it returns q; for q = 0.5 that is
    // 0.5.
    return 1.0 / std::sqrt(std::pow(r / q, 2.0) + std::pow(1.0 - r * r, 2.0));
}

inline double analogHighPass1(double frequency, double corner) {
    const double r = frequency / corner;
    // First-order high-pass. At the corner it is 1/sqrt(2), and it tends to 1 far above.
    return r / std::sqrt(1.0 + r * r);
}

} // namespace dsptest
