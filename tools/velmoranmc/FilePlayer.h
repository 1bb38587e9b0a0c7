#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/velmoranmc/AudioFiles.h"
#include "tools/velmoranmc/ToolError.h"
#include "tools/velmoranmc/UnitHost.h"

namespace velmoranmc {

// A sound file fed through a prepared unit block by block, as the render command feeds it, with
// the output dropped: for commands that only want the unit to have heard the file.
class FilePlayer {
public:
    bool open(const std::string& path, ToolError& error);
    uint32_t channels() const { return static_cast<uint32_t>(reader_->channels()); }
    int sampleRate() const { return reader_->sampleRate(); }
    // -1 when the file does not say.
    int64_t frames() const { return reader_->frames(); }
    const std::string& path() const { return path_; }

    // Buffers for blocks of up to `block` frames into a unit prepared with `outputs` channels.
    void attach(UnitHost& host, uint32_t outputs, uint32_t block);
    // Renders up to `frames` more frames; with `loop` the file starts again at its end. Answers
    // the frames rendered (fewer only at the end without `loop`), or -1 with the error set.
    int64_t play(int64_t frames, bool loop, ToolError& error);
    int64_t framesPlayed() const { return played_; }

private:
    bool rewind(ToolError& error);

    std::string path_;
    std::unique_ptr<SoundFileReader> reader_;
    UnitHost* host_ = nullptr;
    uint32_t block_ = 0;
    std::vector<float> interleaved_;
    std::vector<std::vector<float>> input_, output_;
    std::vector<const float*> inputPointers_;
    std::vector<float*> outputPointers_;
    int64_t played_ = 0;
};

} // namespace velmoranmc
