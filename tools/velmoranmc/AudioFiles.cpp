/*
 * Reads and writes sound files through libsndfile. SoundFileReader opens a path or standard input;
 * a standard input that cannot seek is first copied into an unnamed temporary file. Every failure
 * is reported through ToolError, with the file's role and path in the message. SoundFileWriter
 * takes its format from an extension via kExtensionFormats and writes under a temporary name
 * beside the target. Only commit moves that file into place, and the destructor discards anything
 * not committed. describeFormat and the two name helpers turn format codes into text for messages.
 */
#include "tools/velmoranmc/AudioFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/base/TQAsciiCase.h"
#include "tools/velmoranmc/OutputFiles.h"

namespace velmoranmc {
namespace {

// Only a dot after the last slash counts. For example, "take.v2/mix" and "mix." both give an empty
// extension, and "Mix.WAV" gives "wav".
std::string lowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size())
        return {};
    return TQAsciiLowered(path.substr(dot + 1));
}

struct ExtensionFormat {
    const char* extension;
    int major;
    // Subtypes are tried in order by formatForExtension. The first one sf_format_check accepts is
    // chosen.
    int subtypes[3]; // preferred first; 0 ends the list
};

constexpr ExtensionFormat kExtensionFormats[] = {
    {"wav", SF_FORMAT_WAV, {SF_FORMAT_FLOAT, 0, 0}},
    {"wave", SF_FORMAT_WAV, {SF_FORMAT_FLOAT, 0, 0}},
    {"w64", SF_FORMAT_W64, {SF_FORMAT_FLOAT, 0, 0}},
    {"rf64", SF_FORMAT_RF64, {SF_FORMAT_FLOAT, 0, 0}},
    {"caf", SF_FORMAT_CAF, {SF_FORMAT_FLOAT, 0, 0}},
    {"aiff", SF_FORMAT_AIFF, {SF_FORMAT_PCM_24, 0, 0}},
    {"aif", SF_FORMAT_AIFF, {SF_FORMAT_PCM_24, 0, 0}},
    {"aifc", SF_FORMAT_AIFF, {SF_FORMAT_FLOAT, 0, 0}},
    {"flac", SF_FORMAT_FLAC, {SF_FORMAT_PCM_24, 0, 0}},
    {"ogg", SF_FORMAT_OGG, {SF_FORMAT_VORBIS, 0, 0}},
    {"oga", SF_FORMAT_OGG, {SF_FORMAT_VORBIS, 0, 0}},
    {"opus", SF_FORMAT_OGG, {SF_FORMAT_OPUS, 0, 0}},
    {"mp3", SF_FORMAT_MPEG, {SF_FORMAT_MPEG_LAYER_III, 0, 0}},
    {"au", SF_FORMAT_AU, {SF_FORMAT_FLOAT, 0, 0}},
    {"snd", SF_FORMAT_AU, {SF_FORMAT_FLOAT, 0, 0}},
};

std::string systemMessage(int code) {
    return std::strerror(code);
}

// A clear reason why a path cannot be read, or empty when it can.
std::string unreadableReason(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return systemMessage(errno);
    if (S_ISDIR(info.st_mode)) return "is a folder, not a file";
    // stat follows links and catches missing paths and folders. access then catches files that
    // exist but that this process may not read.
    if (::access(path.c_str(), R_OK) != 0) return systemMessage(errno);
    return {};
}

std::string subtypeName(int subtype) {
    switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return "8-bit PCM";
    case SF_FORMAT_PCM_16:
        return "16-bit PCM";
    case SF_FORMAT_PCM_24:
        return "24-bit PCM";
    case SF_FORMAT_PCM_32:
        return "32-bit PCM";
    case SF_FORMAT_FLOAT:
        return "32-bit float";
    case SF_FORMAT_DOUBLE:
        return "64-bit float";
    case SF_FORMAT_VORBIS:
        return "Vorbis";
    case SF_FORMAT_OPUS:
        return "Opus";
    case SF_FORMAT_MPEG_LAYER_III:
        return "MP3";
    default:
        break;
    }
    // Codes outside the switch are named by asking libsndfile itself. Only if it has no name does
    // the fixed text follow.
    SF_FORMAT_INFO info{};
    info.format = subtype;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name != nullptr)
        return info.name;
    return "unknown encoding";
}

std::string majorName(int major) {
    switch (major) {
    case SF_FORMAT_WAV:
        return "WAV";
    case SF_FORMAT_AIFF:
        return "AIFF";
    case SF_FORMAT_FLAC:
        return "FLAC";
    case SF_FORMAT_OGG:
        return "Ogg";
    case SF_FORMAT_W64:
        return "W64";
    case SF_FORMAT_RF64:
        return "RF64";
    case SF_FORMAT_CAF:
        return "CAF";
    case SF_FORMAT_MPEG:
        return "MPEG";
    case SF_FORMAT_AU:
        return "AU";
    default:
        break;
    }
    SF_FORMAT_INFO info{};
    info.format = major;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name != nullptr)
        return info.name;
    return "unknown format";
}

bool isIntegerSubtype(int subtype) {
    return subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_16 ||
           subtype == SF_FORMAT_PCM_24 || subtype == SF_FORMAT_PCM_32;
}

// libsndfile cannot read every format from a pipe (a FLAC stream loses sync once its header was
// looked at), so a piped standard input is first copied whole into an unnamed temporary file,
// which nothing can leave behind. Returns its descriptor at the start, or -1 with errno set.
int copyOfStandardInput() {
    const char* folder = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    const std::string where = folder != nullptr && *folder != '\0' ? folder : "/tmp";
    int fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // This fallback is for when O_TMPFILE is refused. The file is named only long enough to
        // open it and is unlinked at once, so it still vanishes when closed.
        std::string pattern = where + "/.velmoranmc-stdin-XXXXXX";
        fd = ::mkstemp(pattern.data());
        if (fd < 0) return -1;
        ::unlink(pattern.c_str());
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) break;
        // errno is saved before close can change it, so the caller sees the read's own error.
        const int code = errno;
        if (got < 0) {
            ::close(fd);
            errno = code;
            return -1;
        }
        size_t done = 0;
        // A write may take only part of the chunk, so the loop runs until all `got` bytes are
        // stored. A zero return is reported as EIO so that it cannot loop forever.
        while (done < static_cast<size_t>(got)) {
            const ssize_t wrote = ::write(fd, buffer.data() + done, static_cast<size_t>(got) - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) {
                const int failure = wrote < 0 ? errno : EIO;
                ::close(fd);
                errno = failure;
                return -1;
            }
            done += static_cast<size_t>(wrote);
        }
    }
    // The copy is rewound so that libsndfile reads from the first byte.
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        const int code = errno;
        ::close(fd);
        errno = code;
        return -1;
    }
    return fd;
}

} // namespace

SoundFileReader::~SoundFileReader() {
    if (file_ != nullptr) sf_close(file_);
}

bool SoundFileReader::open(const std::string& path, const char* role, ToolError& error) {
    path_ = path;
    role_ = role;
    info_ = SF_INFO{};
    if (path == "-") {
        if (standardStreamWasClosed(STDIN_FILENO))
            return error.set(kExitInput, "cannot read " + role_ + " from standard input: it is closed");
        // A standard input that can seek (a redirected file) is read in place, with SF_FALSE so
        // that closing the sound file leaves descriptor 0 open.
        if (::lseek(STDIN_FILENO, 0, SEEK_CUR) >= 0) {
            file_ = sf_open_fd(STDIN_FILENO, SFM_READ, &info_, SF_FALSE);
        } else {
            const int copy = copyOfStandardInput();
            if (copy < 0)
                return error.set(kExitInput,
                                 "cannot read " + role_ + " from standard input: " + systemMessage(errno));
            // SF_TRUE hands the copy's descriptor to libsndfile, so sf_close in the destructor
            // closes it and the unlinked file disappears.
            file_ = sf_open_fd(copy, SFM_READ, &info_, SF_TRUE);
        }
    } else {
        const std::string reason = unreadableReason(path);
        if (!reason.empty())
            return error.set(kExitInput, "cannot read " + role_ + " '" + path + "': " + reason);
        file_ = sf_open(path.c_str(), SFM_READ, &info_);
    }
    if (file_ == nullptr)
        return error.set(kExitInput,
                         "cannot read " + role_ + " '" + path + "' as audio: " + sf_strerror(nullptr));
    // The reader's callers rely on at least one channel and a positive rate.
    if (info_.channels < 1 || info_.samplerate < 1)
        return error.set(kExitInput, role_ + " '" + path + "' declares no channels or no sample rate");
    return true;
}

int64_t SoundFileReader::frames() const {
    // A negative count and SF_COUNT_MAX are both reported as -1, the "unknown length" of frames().
    if (info_.frames < 0 || info_.frames == SF_COUNT_MAX) return -1;
    return info_.frames;
}

int64_t SoundFileReader::read(float* interleaved, int64_t frames, ToolError& error) {
    if (file_ == nullptr || frames <= 0) return 0;
    const sf_count_t got = sf_readf_float(file_, interleaved, frames);
    // A short count is a normal end of file. Zero counts as a failure only when libsndfile also
    // records an error.
    if (got < 0 || (got == 0 && sf_error(file_) != SF_ERR_NO_ERROR)) {
        error.set(kExitInput, "cannot read " + role_ + " '" + path_ + "': " + sf_strerror(file_));
        return -1;
    }
    return got;
}

bool SoundFileReader::promisesMoreThanItHolds() const {
    // A stream's header cannot know its length; only files are judged.
    if (file_ == nullptr || path_ == "-") return false;
    // libsndfile shortens a data chunk that runs past the end of the file and says so in its log
    // ("data : 38400 (should be 19912)").
    std::vector<char> log(16384, 0);
    // The size passed is one byte short of the zeroed buffer, which keeps the log text terminated
    // for the string built next.
    sf_command(file_, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size() - 1));
    const std::string text(log.data());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // Lines starting with "data" (WAV) or "SSND" (AIFF) that say "should be" mark a chunk cut
        // short. Any such line answers true.
        if ((line.rfind("data", 0) == 0 || line.rfind("SSND", 0) == 0) &&
            line.find("should be") != std::string::npos)
            return true;
        start = end + 1;
    }
    return false;
}

std::string SoundFileReader::describe() const {
    return describeFormat(info_.format);
}

std::string describeFormat(int format) {
    // The two masks split the major format from the encoding. For example, SF_FORMAT_WAV |
    // SF_FORMAT_PCM_24 gives "WAV, 24-bit PCM".
    return majorName(format & SF_FORMAT_TYPEMASK) + ", " + subtypeName(format & SF_FORMAT_SUBMASK);
}

bool formatForExtension(const std::string& path, int channels, int sampleRate, int& format,
                        ToolError& error) {
    const std::string extension = lowerExtension(path);
    for (const ExtensionFormat& entry : kExtensionFormats) {
        if (extension != entry.extension) continue;
        for (int subtype : entry.subtypes) {
            if (subtype == 0) break;
            SF_INFO info{};
            info.channels = channels;
            info.samplerate = sampleRate;
            info.format = entry.major | subtype;
            if (sf_format_check(&info)) {
                format = info.format;
                return true;
            }
        }
        // The extension is known, but this libsndfile accepts none of its subtypes for this
        // channel count and rate.
        return error.set(kExitUsage, "cannot write '" + path + "': this build of libsndfile cannot write ." +
                                         extension + " files with " + std::to_string(channels) +
                                         " channel(s) at " + std::to_string(sampleRate) + " Hz");
    }
    const std::string shown = extension.empty() ? "no extension" : "extension ." + extension;
    return error.set(kExitUsage, "cannot tell the output format of '" + path + "' (" + shown +
                                     "); use .wav, .flac, .aiff, .caf, .w64, .rf64, .ogg, .opus or .mp3");
}

SoundFileWriter::~SoundFileWriter() {
    // A writer destroyed without a successful commit closes its file and removes the temporary, so
    // the target is left untouched.
    discard();
}

void SoundFileWriter::discard() {
    if (file_ != nullptr) {
        sf_close(file_);
        file_ = nullptr;
    }
    discardTemporary(temporaryPath_);
    // The path is cleared so that a later discard has nothing left to remove.
    temporaryPath_.clear();
}

bool SoundFileWriter::open(const std::string& path, int channels, int sampleRate,
                           const std::string& formatName, ToolError& error) {
    int format = 0;
    // A format name is turned into a bare extension. For example, "flac" becomes ".flac", which
    // lowerExtension reads as "flac" whatever the real path is called.
    if (!formatForExtension(formatName.empty() ? path : "." + formatName, channels, sampleRate, format,
                            error))
        return false;
    info_ = SF_INFO{};
    info_.channels = channels;
    info_.samplerate = sampleRate;
    info_.format = format;
    path_ = path;
    if (path == "-") {
        if (standardStreamWasClosed(STDOUT_FILENO))
            return error.set(kExitOutput, "cannot write to standard output: it is closed");
        toStandardOutput_ = true;
        file_ = sf_open_fd(STDOUT_FILENO, SFM_WRITE, &info_, SF_FALSE);
        if (file_ == nullptr) {
            struct stat out {};
            // A failure on a pipe or terminal is most likely a format that must seek back to its
            // header, so the message names the formats that can stream.
            const bool pipe = ::fstat(STDOUT_FILENO, &out) == 0 && !S_ISREG(out.st_mode);
            return error.set(kExitOutput,
                             pipe ? "cannot stream " + describeFormat(format) +
                                        " to standard output: the format needs to go back to its header; use "
                                        "--format flac, ogg or au, or redirect to a file"
                                  : std::string("cannot write to standard output: ") + sf_strerror(nullptr));
        }
    } else {
        if (!resolveOutputTarget(path, "output", target_, error)) return false;
        const int fd = createTemporaryBeside(target_, "output", temporaryPath_, error);
        if (fd < 0) return false;
        file_ = sf_open_fd(fd, SFM_WRITE, &info_, SF_TRUE);
        if (file_ == nullptr) {
            ::close(fd);
            discard();
            return error.set(kExitOutput, "cannot write '" + path + "': " + sf_strerror(nullptr));
        }
    }
    // Integer formats saturate instead of wrapping around for samples beyond full scale.
    if (clipsAtFullScale()) sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

bool SoundFileWriter::clipsAtFullScale() const {
    return isIntegerSubtype(info_.format & SF_FORMAT_SUBMASK);
}

bool SoundFileWriter::write(const float* interleaved, int64_t frames, ToolError& error) {
    if (file_ == nullptr) return error.set(kExitOutput, "output file is not open");
    if (frames <= 0) return true;
    if (sf_writef_float(file_, interleaved, frames) != frames)
        return error.set(kExitOutput, "cannot write '" + path_ + "': " + sf_strerror(file_));
    return true;
}

bool SoundFileWriter::commit(ToolError& error) {
    if (file_ == nullptr) return error.set(kExitOutput, "output file is not open");
    // Data is synced to disk before the move, so the renamed file holds everything written.
    // Standard output is not synced.
    if (!toStandardOutput_) sf_write_sync(file_);
    const int status = sf_close(file_);
    file_ = nullptr;
    if (status != 0) {
        // A failed close leaves an unusable file, so the temporary is removed and the target keeps
        // its old contents.
        discard();
        return error.set(kExitOutput, "cannot finish '" + path_ + "': " + sf_error_number(status));
    }
    if (toStandardOutput_) return true;
    const bool moved = moveIntoPlace(-1, temporaryPath_, target_, "output", error);
    // The path is cleared so that the destructor's discard has no temporary to remove after the
    // move.
    temporaryPath_.clear();
    return moved;
}

} // namespace velmoranmc
