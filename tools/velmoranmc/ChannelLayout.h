#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/audiounit/AudioUnitProperties.h"

namespace velmoranmc {

// The output channel count for this many inputs: the same count when the unit takes it,
// else the first the unit pairs with it; 0 when the unit takes no such input.
uint32_t chooseOutputChannels(const std::vector<AUChannelInfo>& pairs, uint32_t inputs);

// "1 in/1 out and 2 in/2 out".
std::string describeConfigurations(const std::vector<AUChannelInfo>& pairs);

} // namespace velmoranmc
