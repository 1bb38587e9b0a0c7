#pragma once

#include <cstdint>
#include <vector>

#include "tools/velmoranmc/AudioFiles.h"
#include "tools/velmoranmc/UnitHost.h"

namespace velmoranmc {

// The key file block by block, as many channels as the main input: a mono key feeds every
// channel, a stereo key into a mono input is mixed down, and after its end the key is silent.
class KeyFeed {
public:
    KeyFeed(SoundFileReader& key, uint32_t channels, uint32_t maxFrames);

    bool read(uint32_t frames, ToolError& error);
    InputFeed feed(uint32_t frames) const { return {pointers_.data(), channels_, frames}; }
    // After the input has ended: fails when the key still had audio (lengths the files did not
    // declare are compared here).
    bool checkEnded(ToolError& error);

private:
    SoundFileReader& key_;
    uint32_t channels_;
    bool ended_ = false;
    std::vector<float> interleaved_;
    std::vector<std::vector<float>> planar_;
    std::vector<const float*> pointers_;
};

// Reads up to `frames` frames, fewer only at the end of the file; -1 on a read error.
int64_t readFully(SoundFileReader& reader, float* interleaved, int64_t frames, ToolError& error);

} // namespace velmoranmc
