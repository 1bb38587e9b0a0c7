#pragma once

#include <cstdint>

#include "product/effect/CoefficientModel.h"

class TQDSPFloatInterface;

namespace VelmoranMC {

// Writes model values into the DSP fields as 32-bit words, each channel receiving the values of
// the set it follows.
class CoefficientUpload {
public:
    // channels is cut to the layout's eight; dualMono is the Mode switch at "Dual Mono".
    CoefficientUpload(TQDSPFloatInterface& dsp, const CoefficientModel& model, int32_t channels,
                      bool dualMono);

    // The set (0 or 1) whose values DSP channel k receives: set 2 only for the second of exactly two
    // channels in Dual Mono.
    static int32_t setOfChannel(int32_t channel, int32_t channels, bool dualMono);

    void rateValues();
    void optical(int32_t set);
    void discreteThreshold(int32_t set);
    void ratio(int32_t set);
    void timing(int32_t set);
    void discreteGain(int32_t set);
    void transformer(int32_t set);
    void meterSelect(int32_t set);
    void sidechain();
    // Every per-channel group of both sets (after the set mapping changed).
    void allChannelGroups();
    void bypass();
    void link();
    void mix();
    void keyIn();
    void vuScale();
    // The factor asked for and the one the coefficients are computed for (1, 2 or 4).
    void oversampling(int32_t asked, int32_t computed);
    // Presets the kernel's states: light at the floor, unity gains, everything else zero.
    void resetStates();

private:
    template <typename Write> void forChannelsOf(int32_t set, Write write);
    void ramp(int32_t index, double value);
    void constant(int32_t index, double value);
    void section(int32_t base, int32_t channel, const LatticeSection& values);
    void shaper(int32_t base, const ShaperCoefficients& shaper);

    TQDSPFloatInterface& dsp_;
    const CoefficientModel& model_;
    int32_t channels_;
    bool dualMono_;
};

} // namespace VelmoranMC
