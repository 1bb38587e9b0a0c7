/*
 * Runs the built tool end to end in the fixture's own folder: each test writes its input audio or
 * state files there, runs one command (presets, params, render, demo, measure, info), then checks
 * the exit code, the standard output text and the files written. `params` output is parsed with
 * parameterTable and compared by identifier. Audio is compared with largestDifference, where 0.0
 * demands bit-identical samples and a value above 1e-3 shows the compressor changed something. The
 * in-process case ties what the tool writes to renderInProcess on the same programme, preset and
 * block size.
 */
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "InProcessRender.h"
#include "ToolFixture.h"

// These open the component this build made, as the tool does by default.
class ToolHost : public ToolTest {};

TEST_F(ToolHost, ListsTheFactoryPresets) {
    const ToolResult result = run({"presets"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = linesOf(result.out);
    // Exactly one line per preset and no header line, unlike `params`; the number is right-aligned
    // in three characters, as "  1" and " 22" show.
    ASSERT_EQ(lines.size(), 31u);
    // Numbered from 1, as the preset files are.
    EXPECT_EQ(lines[0], "  1  Acc Gtr Discrete Nickel");
    EXPECT_EQ(lines[21], " 22  Mastering Medium PGM");
    EXPECT_EQ(lines[30], " 31  Vox Optical Nickel");
}

TEST_F(ToolHost, ParamsShowsIdentifiersNamesStepsDefaultsAndMeters) {
    const ToolResult result = run({"params"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // One header line, which parameterTable skips, plus 34 rows: the 32 parameters and 2 meters
    // that `info` also reports.
    EXPECT_EQ(linesOf(result.out).size(), 1u + 34u);
    const auto table = parameterTable(result.out);
    // Each expected row is {name, steps, default, current, values}; default and current agree
    // because nothing was set.
    const struct {
        const char* key;
        std::vector<std::string> row;
    } rows[] = {
        {"Bypa", {"Hardwire Bypass", "2", "In", "In", "Out, In"}},
        {"OTh1", {"Optical Threshold 1", "24", "1", "1", "1 to 24"}},
        {"DRa1", {"Discrete Ratio 1", "6", "3:1", "3:1", "1.2:1, 2:1, 3:1, 4:1, 6:1, Flood"}},
        {"Mtr2", {"Meter Select 2", "3", "Discrete", "Discrete", "Optical, Discrete, Output"}},
        {"Link", {"Mode", "2", "Stereo", "Stereo", "Dual Mono, Stereo"}},
        {"kMix", {"Mix", "cont", "100 %", "100 %", "0 % to 100 %"}},
        {"SCHP", {"Sidechain HP Freq", "cont", "90 Hz", "90 Hz", "20 Hz to 666 Hz"}},
        {"Bank", {"Bank", "4", "A", "A", "A, B, C, D"}},
        {"VURf", {"VU Reference Level", "cont", "-14.0 dB", "-14.0 dB", "-120.0 dB to 0.0 dB, or -oo dB"}},
        {"OvSm", {"Oversampling", "3", "Off", "Off", "Off, 2x, 4x"}},
    };
    for (const auto& r : rows) {
        ASSERT_TRUE(table.count(r.key)) << r.key << "\n" << result.out;
        EXPECT_EQ(table.at(r.key), r.row) << r.key;
    }
    // A meter has "-" as its identifier, so parameterTable keys its row by the first column, "32",
    // and its steps column reads "meter".
    ASSERT_TRUE(table.count("32"));
    EXPECT_EQ(table.at("32")[0], "VU Meter 1");
    EXPECT_EQ(table.at("32")[1], "meter");
}

TEST_F(ToolHost, SetTakesIdentifiersNamesIndicesAndTheTextsShown) {
    // Later settings win: "Link=Dual Mono" is overridden by "mode=au:1", which reaches Link
    // through its name "Mode" in another case, and raw value 1 picks the second of "Dual Mono,
    // Stereo". The raw "au:0.5" on index 27 reads back as 343 Hz, the midpoint of 20 Hz to 666 Hz,
    // and "au:0" on DAt2 gives its lowest value.
    const ToolResult result =
        run({"params",   "--set",     "DRa1=4:1",    "--set",          "Discrete Ratio 2=flood",
             "--set",    "11=Iron",   "--set",       "Link=Dual Mono", "--set",
             "kMix=50",  "--set",     "VURf=-12 dB", "--set",          "OTh1=5",
             "--set",    "27=au:0.5", "--set",       "DAt2=au:0",      "--set",
             "mode=au:1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto table = parameterTable(result.out);
    const std::map<std::string, std::string> expected = {
        {"DRa1", "4:1"},      {"DRa2", "Flood"}, {"Tra1", "Iron"},   {"Link", "Stereo"}, {"kMix", "50 %"},
        {"VURf", "-12.0 dB"}, {"OTh1", "5"},     {"SCHP", "343 Hz"}, {"DAt2", "0.1 ms"},
    };
    // Index [3] is the current column, the one the settings change.
    for (const auto& [key, text] : expected) {
        ASSERT_TRUE(table.count(key)) << key;
        EXPECT_EQ(table.at(key)[3], text) << key;
    }
}

TEST_F(ToolHost, RefusesUnknownPresetsParametersAndValues) {
    ASSERT_TRUE(writeAudio(path("in.wav"), makeProgramme(2, 0.5)));
    ASSERT_TRUE(writeAudio(path("three.wav"), makeProgramme(3, 0.5)));
    // A well-formed property list whose subtype and manufacturer are not the compressor's, so it
    // is read but refused as another plug-in's.
    writeText("other.aupreset",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>subtype</key><integer>1</integer><key>manufacturer</key><integer>2</integer>"
              "<key>data</key><data>AAAA</data></dict></plist>\n");
    // Cut off in the middle of the dictionary, so it fails as a property list before any identity
    // check.
    writeText("broken.aupreset", "<plist><dict><key>data</key>");
    const struct {
        std::vector<std::string> extra;
        std::string input;
        int exitCode;
        std::string part;
    } cases[] = {
        {{},
         "three.wav",
         3,
         "input 'three.wav' has 3 channels; the compressor accepts 1 in/1 out, 1 in/2 out and 2 in/2 out"},
        {{"--preset", "Loud And Proud"},
         "in.wav",
         2,
         "unknown preset 'Loud And Proud'; 'velmoranmc presets' lists them"},
        {{"--preset", "32"}, "in.wav", 2, "there is no factory preset number 32; numbers run from 1 to 31"},
        {{"--preset", "Buss Hevy"}, "in.wav", 2, "did you mean \"Buss Heavy\"?"},
        {{"--set", "Volume=3"}, "in.wav", 2, "unknown parameter 'Volume'"},
        {{"--set", "DRa1=7:1"}, "in.wav", 2, "'7:1' is not a value of Discrete Ratio 1 (DRa1)"},
        {{"--set", "kMix=150"}, "in.wav", 2, "'150' is out of range for Mix (kMix): it takes 0 % to 100 %"},
        {{"--set", "32=0.5"}, "in.wav", 2, "read-only meter"},
        {{"--state", "broken.aupreset"}, "in.wav", 3, "is not a property list"},
        {{"--state", "other.aupreset"}, "in.wav", 3, "belongs to another plug-in"},
    };
    for (const auto& c : cases) {
        // The options follow the two file arguments, so each case checks that they are taken after
        // the positional ones.
        std::vector<std::string> arguments = {"render", c.input, "out.wav"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        SCOPED_TRACE(c.part);
        expectFailure(run(arguments), c.exitCode, c.part);
        // out.wav is never created in this loop, so any refusal that left a file behind would also
        // fail every later case.
        EXPECT_NE(access(path("out.wav").c_str(), F_OK), 0);
    }
}

TEST_F(ToolHost, RendersStereoAndMonoInTheFormatOfTheExtension) {
    ASSERT_TRUE(writeAudio(path("stereo.wav"), makeProgramme(2, 1.0)));
    ASSERT_TRUE(writeAudio(path("mono.flac"), makeProgramme(1, 1.0, 48000)));
    // The output format follows the extension: a WAV input rendered to FLAC.
    const ToolResult stereo = run({"render", "stereo.wav", "out.flac", "--preset", "Buss Medium"});
    ASSERT_EQ(stereo.exitCode, 0) << stereo.err;
    // The child's standard error is a file, not a terminal, so the tool must write nothing there.
    EXPECT_TRUE(stereo.err.empty()) << "no progress bar without a terminal: " << stereo.err;
    const TestAudio out = audioOf("out.flac");
    EXPECT_EQ(out.channels.size(), 2u);
    // 1.0 s of programme at 44100 Hz gives 44100 frames; length and channel count must survive the
    // change of format.
    EXPECT_EQ(out.frames(), 44100u);
    EXPECT_NE(stereo.out.find("settings  preset \"Buss Medium\""), std::string::npos) << stereo.out;
    EXPECT_NE(stereo.out.find("integrated       range          max short-term   sample peak   true peak"),
              std::string::npos)
        << stereo.out;
    bool meterLine = false;
    for (const std::string& line : linesOf(stereo.out))
        meterLine = meterLine || (line.find("VU Meter 1 (Optical)") != std::string::npos &&
                                  line.find("largest gain reduction") != std::string::npos);
    EXPECT_TRUE(meterLine) << stereo.out;
    EXPECT_NE(stereo.out.find("clipped samples (above 0 dBFS): in 0, out"), std::string::npos) << stereo.out;

    // 333 does not divide 48000: 144 blocks make 47952 frames, leaving a last block of 48.
    const ToolResult mono = run({"render", "mono.flac", "mono-out.wav", "--block", "333"});
    ASSERT_EQ(mono.exitCode, 0) << mono.err;
    const TestAudio monoOut = audioOf("mono-out.wav");
    EXPECT_EQ(monoOut.channels.size(), 1u);
    EXPECT_EQ(monoOut.sampleRate, 48000);
    EXPECT_EQ(monoOut.frames(), 48000u);
    // The same FLAC read back as input, so any difference comes from processing with the default
    // settings.
    EXPECT_GT(largestDifference(monoOut, audioOf("mono.flac")), 1e-3) << "the compressor changed nothing";
}

TEST_F(ToolHost, SavedStateRendersAndListsLikeTheSettingsItCameFrom) {
    ASSERT_TRUE(writeAudio(path("in.wav"), makeProgramme(2, 1.0)));
    // A preset plus one override: the saved state must hold both, not the preset alone.
    const ToolResult first = run({"render", "in.wav", "a.wav", "--preset", "Buss Dual Mono", "--set",
                                  "DRa1=6:1", "--save-state", "s.aupreset"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string saved = contents("s.aupreset");
    EXPECT_NE(saved.find("<plist"), std::string::npos);
    EXPECT_NE(saved.find("<key>data</key>"), std::string::npos);

    const ToolResult second = run({"render", "in.wav", "b.wav", "--state", "s.aupreset"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // Exact equality: loading the state restores every setting that shaped the first render.
    EXPECT_EQ(largestDifference(audioOf("a.wav"), audioOf("b.wav")), 0.0);

    const ToolResult listed = run({"params", "--state", "s.aupreset"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    const auto table = parameterTable(listed.out);
    EXPECT_EQ(table.at("DRa1")[3], "6:1");
    // DRa2 was not set, so it keeps the value the preset gave it.
    EXPECT_EQ(table.at("DRa2")[3], "1.2:1");
    EXPECT_EQ(table.at("Link")[3], "Dual Mono");

    // Saving back into the state file it was loaded from updates it.
    const ToolResult update = run({"render", "in.wav", "c.wav", "--state", "s.aupreset", "--set", "DRa2=2:1",
                                   "--save-state", "s.aupreset"});
    ASSERT_EQ(update.exitCode, 0) << update.err;
    // Reading the updated file shows the new DRa2, so the state was read before the same path was
    // written again.
    EXPECT_EQ(parameterTable(run({"params", "--state", "s.aupreset"}).out).at("DRa2")[3], "2:1");
}

TEST_F(ToolHost, KeyInputDrivesTheDetectorOnlyWhenKeyInIsOn) {
    ASSERT_TRUE(writeAudio(path("in.wav"), makeProgramme(2, 1.0)));
    ASSERT_TRUE(writeAudio(path("silent-key.wav"), makeSilence(1, 0.6)));
    const std::vector<std::string> common = {"--preset", "Drums Smashed"};
    // Arguments are taken by value so the common preset can be appended; EXPECT rather than ASSERT
    // lets the remaining renders run after one fails.
    auto render = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), common.begin(), common.end());
        const ToolResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result;
    };
    render({"render", "in.wav", "plain.wav"});
    const ToolResult keyed = render({"render", "in.wav", "keyed.wav", "--key", "silent-key.wav"});
    EXPECT_NE(keyed.out.find("Key In switched on for the key file"), std::string::npos) << keyed.out;
    // An explicit "keyI=Out" after --key overrides the automatic switch-on the keyed render
    // reports.
    render({"render", "in.wav", "ignored.wav", "--key", "silent-key.wav", "--set", "keyI=Out"});

    // A silent key lets the programme through uncompressed; with Key In off the key is unheard.
    EXPECT_GT(largestDifference(audioOf("plain.wav"), audioOf("keyed.wav")), 1e-3);
    // Exactly zero: with Key In off, the key file has no effect on any sample.
    EXPECT_EQ(largestDifference(audioOf("plain.wav"), audioOf("ignored.wav")), 0.0);
}

TEST_F(ToolHost, DemoWritesItsProgrammeAndTheRender) {
    // With no folder given, demo writes into "velmoranmc-demo" below the working folder.
    const ToolResult result = run({"demo"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const TestAudio input = audioOf("velmoranmc-demo/demo-input.wav");
    const TestAudio output = audioOf("velmoranmc-demo/demo-output.wav");
    EXPECT_EQ(input.channels.size(), 2u);
    EXPECT_EQ(output.channels.size(), 2u);
    EXPECT_EQ(input.frames(), output.frames());
    // At least three seconds of programme at 44100 Hz.
    EXPECT_GE(input.frames(), 3u * 44100u);
    EXPECT_NE(result.out.find("preset \"Buss Heavy\""), std::string::npos) << result.out;

    // Deterministic: a second demo elsewhere gives the same files.
    ASSERT_EQ(run({"demo", "again/deeper"}).exitCode, 0);
    EXPECT_EQ(largestDifference(audioOf("again/deeper/demo-input.wav"), input), 0.0);
    EXPECT_EQ(largestDifference(audioOf("again/deeper/demo-output.wav"), output), 0.0);
}

// `measure` reads files without the unit: a stereo 1 kHz sine at -23 dBFS reads -23.0 LUFS, and a
// sine whose peaks fall between its samples is named for its true peak. An unreadable file does
// not stop the others.
TEST_F(ToolHost, MeasureReadsLoudnessAndTruePeakOfFiles) {
    const double pi = 3.14159265358979323846;
    // Builds 4 s of the same sine in both channels at 48000 Hz; amplitude is 10^(dbfs/20), so -23
    // gives a sample peak of -23.0 dBFS.
    auto tone = [&](double frequency, double dbfs, double phase) {
        TestAudio audio;
        audio.sampleRate = 48000;
        audio.channels.assign(2, std::vector<float>(4 * 48000));
        for (size_t n = 0; n < audio.channels[0].size(); ++n)
            audio.channels[0][n] = audio.channels[1][n] =
                static_cast<float>(std::pow(10.0, dbfs / 20) *
                                   std::sin(2 * pi * frequency * static_cast<double>(n) / 48000 + phase));
        return audio;
    };
    ASSERT_TRUE(writeAudio(path("tone.wav"), tone(1000, -23, 0)));
    // 12 kHz at 48 kHz is four samples per cycle; with phase pi/4 every sample falls at sin(45°) =
    // 0.707 of the crest, 3.01 dB below it, so a +1.5 dBFS sine shows sample peaks of -1.5 dBFS
    // while its true peak is above 0 dBTP.
    ASSERT_TRUE(writeAudio(path("between.wav"), tone(12000, 1.5, pi / 4)));
    const ToolResult result = run({"measure", "tone.wav", "missing.wav", "between.wav"});
    // Exit code 1 because one of the three files could not be measured; the other two are still
    // reported.
    EXPECT_EQ(result.exitCode, 1);
    const std::vector<std::string> lines = linesOf(result.out);
    // Two lines only: the unreadable file is reported on standard error, not standard output.
    ASSERT_EQ(lines.size(), 2u) << result.out;
    EXPECT_EQ(
        lines[0].rfind("tone.wav  -23.0 LUFS, range 0.0 LU, max short-term -23.0 LUFS, peak -23.0 dBFS", 0),
        0u)
        << lines[0];
    EXPECT_NE(lines[1].find("peak -1.5 dBFS"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("true peak above 0 dBTP between samples, no sample above 0 dBFS"),
              std::string::npos)
        << lines[1];
    EXPECT_NE(result.err.find("'missing.wav'"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("1 of 3 files not measured"), std::string::npos) << result.err;

    // With --csv, output is a header row and one row per file, values without units.
    const ToolResult csv = run({"measure", "--csv", "tone.wav"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    const std::vector<std::string> rows = linesOf(csv.out);
    ASSERT_EQ(rows.size(), 2u) << csv.out;
    EXPECT_EQ(rows[0].rfind("file,integrated_lufs,range_lu,", 0), 0u);
    EXPECT_EQ(rows[1].rfind("tone.wav,-23.0,0.0,-23.0,-23.0,", 0), 0u) << rows[1];
}

TEST_F(ToolHost, InfoShowsTheRegistrationAndTheReport) {
    const ToolResult result = run({"info"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Each fragment only has to appear somewhere in the output; the order of the lines is not
    // checked.
    for (const char* part : {"Component: Corvane: Velmoran Mastering Compressor",
                             "type aumf, subtype VlMC, manufacturer Tqzm, version 1.5.1",
                             "Channels: 1 in/1 out, 1 in/2 out, 2 in/2 out", "Parameters: 32, meters: 2",
                             "Factory presets: 31", "Effect: Velmoran Mastering Compressor",
                             "Host: velmoranmc", "Plugin Type: AU", "Processing type: TQDSPFLOAT"})
        EXPECT_NE(result.out.find(part), std::string::npos) << part << "\n" << result.out;
}

// The tool reaches the same product through the Audio Unit system: what it writes must be what
// the effect and its DSP host produce when driven directly.
TEST_F(ToolHost, RenderEqualsTheSameRenderDoneInProcess) {
    // presetIndex is the listed number minus one: the "8" case, found by its listed number, is
    // index 7.
    const struct {
        int channels;
        const char* preset;
        int presetIndex;
        int block;
    } cases[] = {
        {2, "Buss Medium", 11, 512},
        {2, "Drums Smashed", 17, 300}, // the last block is a short one
        {1, "8", 7, 1024},             // Buss Dual Mono, by its listed number, on a mono file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        const TestAudio input = makeProgramme(c.channels, 1.3);
        const TestAudio expected = renderInProcess(input, c.channels, c.presetIndex, c.block);
        // Guards against a trivial pass in which the preset leaves the programme unchanged and
        // both renders equal the input.
        EXPECT_GT(largestDifference(expected, input), 1e-3) << "the preset should change the programme";
        ASSERT_TRUE(writeAudio(path("in.wav"), input));
        const ToolResult result =
            run({"render", "in.wav", "out.wav", "--preset", c.preset, "--block", std::to_string(c.block)});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const TestAudio rendered = audioOf("out.wav");
        // Exact equality, sample by sample, for every case.
        EXPECT_EQ(largestDifference(rendered, expected), 0.0);
    }
}

// A bundle moved elsewhere is found there by --components, and only there.
TEST_F(ToolHost, ComponentsFolderNamesWhereTheBundleLies) {
    // The copy replaces whatever an earlier run left in "elsewhere".
    ASSERT_TRUE(copyBuiltComponentTo("elsewhere"));
    const ToolResult result = run({"info", "--components", "elsewhere"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Searched: 'elsewhere'"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Bundle: elsewhere/VelmoranMC.component"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Component: Corvane: Velmoran Mastering Compressor"), std::string::npos);
    // The other commands take the same option and find the same bundle.
    EXPECT_EQ(run({"presets", "--components", "elsewhere"}).exitCode, 0);
}
