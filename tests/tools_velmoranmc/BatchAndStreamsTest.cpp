#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "ToolFixture.h"

class BatchAndStreams : public ToolTest {};

// Every file gets the same settings; a bad file is reported and does not stop the others.
TEST_F(BatchAndStreams, BatchRendersEveryFileAndReportsTheFailedOne) {
    ASSERT_TRUE(writeAudio(path("a.wav"), makeProgramme(2, 0.6)));
    ASSERT_TRUE(writeAudio(path("b.flac"), makeProgramme(1, 0.5)));
    ASSERT_TRUE(writeAudio(path("c.wav"), makeProgramme(2, 0.7)));
    writeText("bad.wav", "not audio");
    const ToolResult result = run({"render", "a.wav", "bad.wav", "b.flac", "c.wav", "--out-dir", "done/mc",
                                   "-j", "2", "--suffix", "-mc", "--preset", "Buss Medium"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(folder().entries("done/mc"), (std::vector<std::string>{"a-mc.wav", "b-mc.flac", "c-mc.wav"}));
    EXPECT_EQ(audioOf("done/mc/b-mc.flac").channels.size(), 1u);
    const std::vector<std::string> lines = linesOf(result.out);
    ASSERT_EQ(lines.size(), 4u) << result.out;
    EXPECT_NE(lines[3].find("3 of 4 files rendered into 'done/mc'"), std::string::npos) << lines[3];
    EXPECT_NE(result.err.find("bad.wav: cannot read input 'bad.wav' as audio"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("1 of 4 files failed"), std::string::npos) << result.err;

    // The same batch rendered singly gives the same audio.
    ASSERT_EQ(run({"render", "a.wav", "single.wav", "--preset", "Buss Medium"}).exitCode, 0);
    EXPECT_EQ(largestDifference(audioOf("single.wav"), audioOf("done/mc/a-mc.wav")), 0.0);

    // --format changes every output's format; two inputs may not share an output.
    const ToolResult flac = run({"render", "a.wav", "c.wav", "--out-dir", "flac", "--format", "FLAC", "-q"});
    EXPECT_EQ(flac.exitCode, 0) << flac.err;
    EXPECT_TRUE(flac.out.empty()) << flac.out;
    EXPECT_EQ(folder().entries("flac"), (std::vector<std::string>{"a.flac", "c.flac"}));
    ASSERT_EQ(::mkdir(path("other").c_str(), 0755), 0);
    ASSERT_TRUE(writeAudio(path("other/a.wav"), makeProgramme(2, 0.5)));
    const ToolResult clash = run({"render", "a.wav", "other/a.wav", "--out-dir", "clash"});
    EXPECT_EQ(clash.exitCode, 1);
    EXPECT_NE(clash.err.find("is also the output of 'a.wav'"), std::string::npos) << clash.err;
}

// An output never replaces an input of the same batch, whatever name leads to it: the file whose
// output would land on another input is refused before any work starts, the others render.
TEST_F(BatchAndStreams, NoOutputOfABatchReplacesAnyOfItsInputs) {
    const struct {
        const char* name;
        std::function<void()> prepare;
        std::vector<std::string> inputs;
        std::string replaced;
    } cases[] = {
        {"a previous output given again",
         [&] { ASSERT_TRUE(writeAudio(path("out/song-mc.wav"), makeProgramme(2, 0.4))); },
         {"song.wav", "out/song-mc.wav"},
         "out/song-mc.wav"},
        {"a hard link of an input",
         [&] { ASSERT_EQ(::link(path("other.wav").c_str(), path("out/song-mc.wav").c_str()), 0); },
         {"song.wav", "other.wav"},
         "other.wav"},
        {"a symbolic link to an input",
         [&] { ASSERT_EQ(::symlink("../other.wav", path("out/song-mc.wav").c_str()), 0); },
         {"song.wav", "other.wav"},
         "other.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path("out"));
        ASSERT_EQ(::mkdir(path("out").c_str(), 0755), 0);
        ASSERT_TRUE(writeAudio(path("song.wav"), makeProgramme(2, 0.5)));
        ASSERT_TRUE(writeAudio(path("other.wav"), makeProgramme(1, 0.6)));
        c.prepare();
        const std::string before = contents(c.replaced);
        std::vector<std::string> arguments = {"render"};
        arguments.insert(arguments.end(), c.inputs.begin(), c.inputs.end());
        arguments.insert(arguments.end(), {"--out-dir", "out", "--suffix", "-mc", "-j", "1"});
        const ToolResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_NE(result.err.find("song.wav: its output 'out/song-mc.wav' would replace '" + c.replaced +
                                  "', another input of this batch"),
                  std::string::npos)
            << result.err;
        EXPECT_TRUE(contents(c.replaced) == before) << c.replaced << " was replaced";
        EXPECT_NE(result.out.find("1 of 2 files rendered"), std::string::npos) << result.out;
    }
}

TEST_F(BatchAndStreams, StandardInputAndOutput) {
    ASSERT_TRUE(writeAudio(path("in.wav"), makeProgramme(2, 0.6)));
    ASSERT_EQ(run({"render", "in.wav", "file.wav"}).exitCode, 0);
    const ToolResult piped = run({"render", "-", "from-stdin.wav"}, "in.wav");
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(largestDifference(audioOf("from-stdin.wav"), audioOf("file.wav")), 0.0);

    // Audio on standard output moves the summary to standard error.
    const ToolResult streamed = run({"render", "in.wav", "-", "--format", "au"});
    ASSERT_EQ(streamed.exitCode, 0) << streamed.err;
    EXPECT_NE(streamed.err.find("velmoranmc: rendered 'in.wav' to '-'"), std::string::npos) << streamed.err;
    writeText("streamed.au", streamed.out);
    EXPECT_EQ(largestDifference(audioOf("streamed.au"), audioOf("file.wav")), 0.0);

    expectFailure(run({"render", "in.wav", "-"}), 2, "writing to standard output needs --format");
    expectFailure(run({"render", "in.wav", "out.flac", "--format", "wav"}), 2, "but --format says wav");
}

// The formats the help recommends for pipes come through one both ways: the tool's own output
// piped into the tool again gives what the file in between would.
TEST_F(BatchAndStreams, EveryRecommendedPipeFormatRoundTripsThroughAPipe) {
    ASSERT_TRUE(writeAudio(path("in.wav"), makeProgramme(2, 0.6)));
    for (const std::string format : {"flac", "ogg", "au"}) {
        SCOPED_TRACE(format);
        const ToolResult piped = runPipeline(folder().path(), {"render", "in.wav", "-", "--format", format},
                                             {"render", "-", "piped.wav"});
        ASSERT_EQ(piped.exitCode, 0) << piped.err;
        ASSERT_EQ(run({"render", "in.wav", "between." + format}).exitCode, 0);
        ASSERT_EQ(run({"render", "between." + format, "through-file.wav"}).exitCode, 0);
        const TestAudio audio = audioOf("piped.wav");
        EXPECT_GE(audio.frames(), audioOf("in.wav").frames());
        EXPECT_EQ(largestDifference(audio, audioOf("through-file.wav")), 0.0);
    }
}

// A closed standard stream is not taken by a file the tool opens: '-' on it fails with a
// message, and what the tool would write to it goes nowhere.
TEST_F(BatchAndStreams, ClosedStandardStreamsAreNotTakenByFiles) {
    ASSERT_TRUE(writeAudio(path("in.wav"), makeProgramme(2, 0.6)));
    ASSERT_TRUE(writeAudio(path("short.wav"), makeProgramme(2, 0.2)));
    ASSERT_EQ(run({"render", "short.wav", "plain.wav"}).exitCode, 0);
    const struct {
        int closed;
        std::vector<std::string> arguments;
        std::string input;
        int exitCode;
        std::string part; // in standard error, unless that is the closed one
    } cases[] = {
        {1,
         {"render", "in.wav", "-", "--format", "flac"},
         {},
         5,
         "cannot write to standard output: it is closed"},
        {0, {"render", "-", "out.wav"}, {}, 3, "cannot read input from standard input: it is closed"},
        // The warning about a short input must not land in the output file.
        {2, {"render", "-", "out.wav"}, "short.wav", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closed);
        const ToolResult result =
            runTool(folder().path(), c.arguments, c.input.empty() ? c.input : path(c.input), 120, c.closed);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        if (c.exitCode != 0) {
            expectFailure(result, c.exitCode, c.part);
            EXPECT_NE(::access(path("out.wav").c_str(), F_OK), 0);
            continue;
        }
        EXPECT_EQ(contents("out.wav").find("velmoranmc"), std::string::npos)
            << "a message went into the file";
        EXPECT_EQ(largestDifference(audioOf("out.wav"), audioOf("plain.wav")), 0.0);
        std::filesystem::remove(path("out.wav"));
    }
}

// The pictures as a user asks for them: a plot beside a render, a curve with its table.
TEST_F(BatchAndStreams, PlotAndCurveFromTheCommandLine) {
    ASSERT_TRUE(writeAudio(path("in.wav"), makeProgramme(2, 1.0)));
    const ToolResult plotted =
        run({"render", "in.wav", "out.wav", "--preset", "Buss Heavy", "--plot", "p.png"});
    ASSERT_EQ(plotted.exitCode, 0) << plotted.err;
    EXPECT_NE(plotted.out.find("plot drawn to 'p.png'"), std::string::npos) << plotted.out;
    EXPECT_EQ(contents("p.png").compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    expectFailure(run({"render", "in.wav", "out2.wav", "--plot", "no/folder/p.png"}), 5, "cannot write plot");
    EXPECT_NE(::access(path("out2.wav").c_str(), F_OK), 0) << "refused before rendering";

    const ToolResult curve = run({"curve", "c.png", "--csv", "--set", "OBy1=Out", "--set", "DBy1=Out",
                                  "--set", "OBy2=Out", "--set", "DBy2=Out"});
    ASSERT_EQ(curve.exitCode, 0) << curve.err;
    const std::vector<std::string> rows = linesOf(curve.out);
    ASSERT_EQ(rows.size(), 1u + 67u) << curve.out;
    EXPECT_EQ(rows[1].rfind("-60.00,", 0), 0u) << rows[1];
    EXPECT_EQ(rows.back().rfind("6.00,", 0), 0u) << rows.back();
    EXPECT_EQ(contents("c.png").compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
}

// The folded content of a 9 kHz tone through a loud preset at 44.1 kHz: the unit at "Off" folds
// its third harmonic back to 17.1 kHz; oversampled, that goes.
TEST_F(BatchAndStreams, AliasingMeasuresTheFoldedHarmonics) {
    const auto folded = [this](const char* oversampling) {
        const ToolResult result =
            run({"aliasing", "a.png", "--csv", "--tones", "9k", "--preset", "Mastering Loud PGM", "--set",
                 std::string("Oversampling=") + oversampling});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::vector<std::string> rows = linesOf(result.out);
        EXPECT_EQ(rows.size(), 2u) << result.out;
        EXPECT_EQ(contents("a.png").compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
        // tone, harmonic, folded, largest folded, at, other
        double values[6] = {};
        if (rows.size() == 2)
            std::sscanf(rows[1].c_str(), "%lf,%lf,%lf,%lf,%lf,%lf", &values[0], &values[1], &values[2],
                        &values[3], &values[4], &values[5]);
        return std::pair{values[2], values[4]};
    };
    const auto [off, at] = folded("Off");
    EXPECT_NEAR(off, -63.5, 1.0);
    EXPECT_NEAR(at, 17100.0, 10.0);
    EXPECT_LT(folded("2x").first, -90.0);
    EXPECT_LT(folded("4x").first, -110.0);
    expectFailure(run({"aliasing", "a.png", "--tones", "30k"}), 2, "outside 20 Hz");
    expectFailure(run({"aliasing", "a.png", "--tones", "9k,x"}), 2, "--tones");
}
