/*
 * Checks the velmoranmc audio-file helpers through their public calls. formatForExtension maps an
 * output name's extension to a libsndfile major and sub format. SoundFileWriter writes under a
 * temporary name and puts the file at its path only on commit. SoundFileReader opens a file,
 * reports its channels, rate and length, and reads interleaved frames. Each failure fills a
 * ToolError with an exit code (kExitUsage for a name it cannot place, kExitInput for an input it
 * cannot read) and a message that the tests match by substring.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/TemporaryFolder.h"
#include "tools/velmoranmc/AudioFiles.h"

using namespace velmoranmc;

TEST(AudioFiles, FormatFollowsTheExtension) {
    // The extension is taken from the part after the last slash and is matched without regard to
    // case, which is why "dir.x/OUT.WAV" still gives float WAV.
    const struct {
        const char* path;
        int format;
    } cases[] = {
        {"out.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},    {"dir.x/OUT.WAV", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24}, {"out.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {"out.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},  {"out.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"out.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT},    {"out.w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT},
    };
    for (const auto& c : cases) {
        int format = 0;
        ToolError error;
        ASSERT_TRUE(formatForExtension(c.path, 2, 44100, format, error)) << c.path << ": " << error.message;
        EXPECT_EQ(format, c.format) << c.path;
    }
    // "dir.wav/out" shows that a folder's extension does not count. "out." has an empty extension
    // and is refused like a name with none.
    for (const char* path : {"out", "out.xyz", "dir.wav/out", "out."}) {
        int format = 0;
        ToolError error;
        EXPECT_FALSE(formatForExtension(path, 2, 44100, format, error)) << path;
        EXPECT_EQ(error.exitCode, kExitUsage);
        EXPECT_NE(error.message.find("cannot tell the output format"), std::string::npos) << error.message;
    }
}

TEST(AudioFiles, WriterLeavesNothingBehindUntilCommit) {
    TemporaryFolder folder;
    const std::string path = folder.path() + "/out.wav";
    // Two interleaved stereo frames: write and read count frames, so 2 covers all four samples.
    const std::vector<float> frames = {0.25f, -0.5f, 1.5f, 0.0f};
    {
        SoundFileWriter writer;
        ToolError error;
        ASSERT_TRUE(writer.open(path, 2, 48000, "", error)) << error.message;
        ASSERT_TRUE(writer.write(frames.data(), 2, error));
        // The writer is destroyed at the closing brace without commit. The empty folder checked
        // next shows that an uncommitted write also removes its temporary file.
        EXPECT_NE(access(path.c_str(), F_OK), 0); // still under its temporary name
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{});

    SoundFileWriter writer;
    ToolError error;
    ASSERT_TRUE(writer.open(path, 2, 48000, "", error));
    ASSERT_TRUE(writer.write(frames.data(), 2, error));
    ASSERT_TRUE(writer.commit(error)) << error.message;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.wav"});

    // Float WAV keeps samples beyond full scale.
    SoundFileReader reader;
    ASSERT_TRUE(reader.open(path, "input", error));
    EXPECT_EQ(reader.channels(), 2);
    EXPECT_EQ(reader.sampleRate(), 48000);
    EXPECT_EQ(reader.frames(), 2);
    std::vector<float> back(4);
    // read returns how many frames it delivered, here both of the file's two.
    EXPECT_EQ(reader.read(back.data(), 2, error), 2);
    EXPECT_EQ(back, frames);
}

TEST(AudioFiles, ReaderExplainsWhyItCannotRead) {
    TemporaryFolder folder;
    const std::string text = folder.path() + "/notes.wav";
    // A text file given an audio extension, so the reader has to refuse it by its content, not by
    // its name.
    FILE* file = fopen(text.c_str(), "w");
    fputs("not audio", file);
    fclose(file);
    const struct {
        std::string path;
        const char* messagePart;
    } cases[] = {
        {folder.path() + "/missing.wav", "No such file or directory"},
        {folder.path(), "is a folder"},
        {text, "as audio"},
    };
    for (const auto& c : cases) {
        SoundFileReader reader;
        ToolError error;
        EXPECT_FALSE(reader.open(c.path, "input", error));
        EXPECT_EQ(error.exitCode, kExitInput);
        EXPECT_NE(error.message.find(c.messagePart), std::string::npos) << error.message;
        // Every message quotes the role passed to open together with the path, as in input 'PATH',
        // whatever the cause.
        EXPECT_NE(error.message.find("input '" + c.path + "'"), std::string::npos) << error.message;
    }
}
