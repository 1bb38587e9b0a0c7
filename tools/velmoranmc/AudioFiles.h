#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>

#include "tools/velmoranmc/OutputFiles.h"
#include "tools/velmoranmc/ToolError.h"

namespace velmoranmc {

// A sound file opened for reading, read as interleaved 32-bit float.
class SoundFileReader {
public:
    SoundFileReader() = default;
    ~SoundFileReader();
    SoundFileReader(const SoundFileReader&) = delete;
    SoundFileReader& operator=(const SoundFileReader&) = delete;

    // `role` names the file in messages ("input", "key file").
    bool open(const std::string& path, const char* role, ToolError& error);
    // Frames actually read; 0 at the end. A read error is reported through error.
    int64_t read(float* interleaved, int64_t frames, ToolError& error);

    const std::string& path() const { return path_; }
    int channels() const { return info_.channels; }
    int sampleRate() const { return info_.samplerate; }
    // -1 when the file does not say.
    int64_t frames() const;
    // Such as "WAV, 24-bit PCM".
    std::string describe() const;
    // The header declares more audio than the file holds (a cut-off download or copy).
    bool promisesMoreThanItHolds() const;

private:
    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    std::string path_;
    std::string role_;
};

// The libsndfile format chosen from an output file's extension: 32-bit float where the
// container carries it well (WAV, W64, RF64, CAF), 24-bit PCM for AIFF and FLAC, Vorbis for
// Ogg, Opus for .opus, MP3 for .mp3. False (with a message) for an unknown extension.
bool formatForExtension(const std::string& path, int channels, int sampleRate, int& format, ToolError& error);
// Such as "WAV, 32-bit float".
std::string describeFormat(int format);

// Writes a sound file under a temporary name beside the target and moves it into place on
// commit, so that a failed or interrupted run leaves no half-written file and never touches the
// target. "-" writes to standard output directly.
class SoundFileWriter {
public:
    SoundFileWriter() = default;
    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    // formatName: an extension ("flac") naming the format; empty: the path's own extension.
    bool open(const std::string& path, int channels, int sampleRate, const std::string& formatName,
              ToolError& error);
    bool write(const float* interleaved, int64_t frames, ToolError& error);
    bool commit(ToolError& error);
    int format() const { return info_.format; }
    // Whole-number sample formats: what is written stops at full scale.
    bool clipsAtFullScale() const;

private:
    void discard();

    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    std::string path_;
    std::string temporaryPath_;
    OutputTarget target_;
    bool toStandardOutput_ = false;
};

} // namespace velmoranmc
