/*
 * Plays an audio file into a UnitHost block by block: open reads the file, attach sizes the
 * buffers for a host and block length, and play reads interleaved frames, splits them per channel
 * and renders each block at the running position played_. With loop set, the file is reopened at
 * its end and play carries on.
 */
#include "tools/velmoranmc/FilePlayer.h"

#include <algorithm>

namespace velmoranmc {

bool FilePlayer::open(const std::string& path, ToolError& error) {
    path_ = path;
    reader_ = std::make_unique<SoundFileReader>();
    if (!reader_->open(path, "input", error)) return false;
    if (reader_->channels() < 1 || reader_->sampleRate() < 1)
        return error.set(kExitInput, "input '" + path + "' holds no audio");
    return true;
}

void FilePlayer::attach(UnitHost& host, uint32_t outputs, uint32_t block) {
    host_ = &host;
    // A zero block length becomes 1; the pointer arrays are rebuilt after the buffers so they
    // point into the new storage.
    block_ = std::max<uint32_t>(block, 1);
    const uint32_t inputs = channels();
    interleaved_.assign(static_cast<size_t>(block_) * inputs, 0.0f);
    input_.assign(inputs, std::vector<float>(block_));
    output_.assign(outputs, std::vector<float>(block_));
    inputPointers_.clear();
    for (const auto& channel : input_)
        inputPointers_.push_back(channel.data());
    outputPointers_.clear();
    for (auto& channel : output_)
        outputPointers_.push_back(channel.data());
}

bool FilePlayer::rewind(ToolError& error) {
    // Opening into a local first keeps the old reader if the reopen fails.
    auto reader = std::make_unique<SoundFileReader>();
    if (!reader->open(path_, "input", error)) return false;
    reader_ = std::move(reader);
    return true;
}

// Returns the frames rendered, fewer than asked at the end of a file played without loop, 0 when
// not attached and -1 on an error.
int64_t FilePlayer::play(int64_t frames, bool loop, ToolError& error) {
    if (host_ == nullptr) return 0;
    const uint32_t inputs = channels();
    int64_t done = 0;
    bool rewound = false;
    while (done < frames) {
        const int64_t wanted = std::min<int64_t>(frames - done, block_);
        const int64_t got = reader_->read(interleaved_.data(), wanted, error);
        if (got < 0) return -1;
        if (got == 0) {
            // A file that gives nothing right after starting again would loop for ever.
            if (!loop || rewound) break;
            if (!rewind(error)) return -1;
            rewound = true;
            continue;
        }
        // Any data clears the flag, so each pass through the file may rewind once.
        rewound = false;
        const auto n = static_cast<uint32_t>(got);
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t c = 0; c < inputs; ++c)
                input_[c][i] = interleaved_[static_cast<size_t>(i) * inputs + c];
        const InputFeed feed{inputPointers_.data(), inputs, n};
        if (!host_->render(played_, n, feed, InputFeed{}, outputPointers_.data(), error)) return -1;
        host_->pumpRunLoop();
        // played_ keeps counting across loops and calls, so the host sees one continuous timeline.
        played_ += n;
        done += n;
    }
    return done;
}

} // namespace velmoranmc
