#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/velmoranmc/ToolError.h"

namespace velmoranmc {

// One parameter as the unit describes it to a host.
struct ParameterDescription {
    uint32_t id = 0;
    std::string identifier; // four characters, from the state chunk; empty when unknown
    std::string name;
    bool meter = false; // read-only
    uint32_t steps = 0; // 0: continuous (host values 0 to 1); else the number of switch positions
    float minValue = 0, maxValue = 1, defaultValue = 0; // host values
    std::vector<std::string> valueTexts;                // one per step of a switch
};

// What the unit answers about values: the text of a host value (with unit), and its own
// parse of a text into a host value (nullopt when it has none).
struct ValueTexts {
    std::function<std::string(float hostValue)> display;
    std::function<std::optional<float>(const std::string& text)> parse;
};

// Finds PARAM given as an index, a four-character identifier or a name.
bool resolveParameter(const std::vector<ParameterDescription>& parameters, const std::string& text,
                      size_t& position, ToolError& error);

// Turns VALUE into the host value: a text the parameter shows, with or without its unit and
// spacing, else a number in the unit shown. The host's own number only with the prefix "au:"
// (a step index of a switch, the host range of a continuous control).
bool resolveValue(const ParameterDescription& parameter, const std::string& text, const ValueTexts& texts,
                  float& hostValue, ToolError& error);

// A continuous control's range as shown: "20 Hz to 666 Hz", "-120.0 dB to 0.0 dB, or -oo dB".
std::string describeRange(const ValueTexts& texts);

// "Discrete Ratio 1 (DRa1)".
std::string parameterLabel(const ParameterDescription& parameter);

// The texts of a switch for messages, runs of whole numbers shortened ("1 to 24").
std::string describeValueTexts(const std::vector<std::string>& texts);

} // namespace velmoranmc
