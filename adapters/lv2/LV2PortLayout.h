#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TQEffectInterface;

// Port indices of one plug-in variant, shared by the plug-in and the Turtle it is described by:
// audio inputs (main channels, then key channels), audio outputs, one control input per
// parameter of the first release, one control output per meter, the clip light, the MIDI (atom)
// input, then the control inputs of the parameters added since and the latency output. Hosts
// connect ports by index: a new port only ever goes at the end.
struct LV2PortLayout {
    enum class Kind { AudioIn, KeyIn, AudioOut, Control, Meter, Light, Midi, Latency, None };
    // Parameters whose control ports come before the meters.
    static constexpr int32_t kLeadingControls = 31;
    struct Port {
        Kind kind = Kind::None;
        // Channel, parameter or meter number within its kind.
        int32_t number = 0;
    };

    LV2PortLayout(int32_t channels, int32_t parameters, int32_t meters);

    uint32_t audioIn(int32_t channel) const { return static_cast<uint32_t>(channel); }
    uint32_t keyIn(int32_t channel) const { return static_cast<uint32_t>(channels + channel); }
    uint32_t audioOut(int32_t channel) const { return static_cast<uint32_t>(2 * channels + channel); }
    uint32_t control(int32_t parameter) const {
        return parameter < leading() ? static_cast<uint32_t>(3 * channels + parameter)
                                     : midi() + 1 + static_cast<uint32_t>(parameter - leading());
    }
    uint32_t meter(int32_t meter) const {
        return static_cast<uint32_t>(3 * channels + leading()) + static_cast<uint32_t>(meter);
    }
    uint32_t light() const { return meter(meters); }
    uint32_t midi() const { return light() + 1; }
    uint32_t latency() const { return midi() + 1 + static_cast<uint32_t>(parameters - leading()); }
    uint32_t count() const { return latency() + 1; }
    int32_t leading() const { return parameters < kLeadingControls ? parameters : kLeadingControls; }
    // What a port index stands for; Kind::None outside the layout.
    Port at(uint32_t index) const;

    int32_t channels;
    int32_t parameters;
    int32_t meters;
};

// Port symbols: C identifiers made from the effect's parameter and meter names, unique within the
// plug-in. Sessions store control values by symbol.
namespace LV2PortSymbols {
std::vector<std::string> controlSymbols(TQEffectInterface& effect);
std::vector<std::string> meterSymbols(TQEffectInterface& effect);
// "abc_1" from "Abc 1"; never empty, never starting with a digit.
std::string fromName(const char* name);
} // namespace LV2PortSymbols
