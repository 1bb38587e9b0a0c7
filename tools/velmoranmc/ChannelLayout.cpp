/*
 * Turns a unit's list of input/output channel pairs into an English list for messages, and picks
 * the output count for a given input count. A pair of -1 and -1 accepts any equal counts.
 */
#include "tools/velmoranmc/ChannelLayout.h"

namespace velmoranmc {

std::string describeConfigurations(const std::vector<AUChannelInfo>& pairs) {
    std::string text;
    for (size_t i = 0; i < pairs.size(); ++i) {
        // Three pairs give "1 in/1 out, 2 in/2 out and 4 in/4 out": a comma before each middle
        // entry, and " and " only before the last one.
        if (i > 0) text += i + 1 == pairs.size() ? " and " : ", ";
        text += std::to_string(pairs[i].inChannels) + " in/" + std::to_string(pairs[i].outChannels) + " out";
    }
    return text;
}

uint32_t chooseOutputChannels(const std::vector<AUChannelInfo>& pairs, uint32_t inputs) {
    if (pairs.empty()) return inputs; // the unit does not say: try the same count
    int found = 0;
    for (const AUChannelInfo& pair : pairs) {
        const bool anyEqual = pair.inChannels == -1 && pair.outChannels == -1;
        if (anyEqual ||
            (pair.inChannels == static_cast<SInt16>(inputs) && pair.outChannels == pair.inChannels))
            return inputs;
        // Only the first positive pairing is remembered. A later exact or any-equal match still
        // wins, because it returns at once.
        if (found == 0 && pair.inChannels == static_cast<SInt16>(inputs) && pair.outChannels > 0)
            found = pair.outChannels;
    }
    return static_cast<uint32_t>(found);
}

} // namespace velmoranmc
