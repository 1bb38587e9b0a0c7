/*
 * Supplies a side-chain key signal to the unit in blocks that match the main input's channel
 * count. readFully keeps calling the reader until the request is filled or the file ends.
 * KeyFeed::read fills an interleaved buffer that way, then spreads it into per-channel arrays
 * whose pointers feed() hands out. After one short read, ended_ stops further reads and every
 * later frame is silence. checkEnded is for after the main input ends: it probes one more key
 * frame so that a longer key is refused.
 */
#include "tools/velmoranmc/KeyFeed.h"

namespace velmoranmc {

int64_t readFully(SoundFileReader& reader, float* interleaved, int64_t frames, ToolError& error) {
    int64_t done = 0;
    while (done < frames) {
        // Each call may return fewer frames than asked, so the write position moves on by the
        // frames already done times the reader's channel count.
        const int64_t got = reader.read(interleaved + done * reader.channels(), frames - done, error);
        if (got < 0) return -1;
        if (got == 0) break;
        done += got;
    }
    return done;
}

KeyFeed::KeyFeed(SoundFileReader& key, uint32_t channels, uint32_t maxFrames)
    : key_(key), channels_(channels),
      interleaved_(static_cast<size_t>(maxFrames) * static_cast<size_t>(key.channels())),
      planar_(channels, std::vector<float>(maxFrames)), pointers_(channels) {
    for (uint32_t c = 0; c < channels; ++c)
        pointers_[c] = planar_[c].data();
}

// frames must not exceed the maxFrames given to the constructor, because the interleaved and
// planar buffers are sized by it.
bool KeyFeed::read(uint32_t frames, ToolError& error) {
    int64_t got = 0;
    if (!ended_) {
        got = readFully(key_, interleaved_.data(), frames, error);
        if (got < 0) return false;
        ended_ = got < frames;
    }
    const uint32_t keyChannels = static_cast<uint32_t>(key_.channels());
    for (uint32_t i = 0; i < frames; ++i) {
        const bool have = i < got;
        const float* frame = interleaved_.data() + static_cast<size_t>(i) * keyChannels;
        if (keyChannels == channels_ || keyChannels == 1) {
            for (uint32_t c = 0; c < channels_; ++c)
                planar_[c][i] = have ? frame[keyChannels == 1 ? 0 : c] : 0.0f;
        } else {
            // Any other channel count is averaged into one value copied to every channel; a stereo
            // key frame of 0.2 and 0.6 gives 0.4 everywhere. Past the end, have is false, so the
            // sum stays 0.
            float sum = 0.0f;
            for (uint32_t c = 0; c < keyChannels && have; ++c)
                sum += frame[c];
            for (uint32_t c = 0; c < channels_; ++c)
                planar_[c][i] = sum / static_cast<float>(keyChannels);
        }
    }
    return true;
}

bool KeyFeed::checkEnded(ToolError& error) {
    if (ended_) return true;
    std::vector<float> probe(static_cast<size_t>(key_.channels()));
    const int64_t more = readFully(key_, probe.data(), 1, error);
    if (more < 0) return false;
    if (more > 0)
        return error.set(kExitInput, "key file '" + key_.path() +
                                         "' is longer than the input; it may be as long or shorter "
                                         "(shorter ones are padded with silence)");
    return true;
}

} // namespace velmoranmc
