/*
 * Tests the pictures the tool makes and the data behind them. measureCurve and runCurve sweep the
 * input level from -60 to +6 dBFS through the built unit, RenderTrace folds rendered blocks into
 * plot columns, niceTicks and tickText label time axes, and writeRenderPlot draws a PNG. The
 * UnitHost tests open the component, prepare it, select a factory preset and render blocks,
 * reading the stage gains after each one. The Pictures fixture builds curve requests that point at
 * the test's folder and the built components, and output PNGs are checked through cairo for a 1600
 * x 900 size.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "TestAudio.h"
#include "ToolFixture.h"
#include "tools/velmoranmc/CurveCommand.h"
#include "tools/velmoranmc/PlotCanvas.h"
#include "tools/velmoranmc/RenderTrace.h"
#include "tools/velmoranmc/UnitHost.h"
#include "tools/velmoranmc/UnitSettings.h"

// The static curve, the render plot and the unit's stage gains, in this process against the built
// component; the information report through the built tool.
namespace {

using namespace velmoranmc;

// Every compressor stage of both sets switched out.
const std::vector<std::string> kStagesOut = {"OBy1=Out", "DBy1=Out", "OBy2=Out", "DBy2=Out"};

struct ImageSize {
    int width = 0, height = 0;
};

// The size cairo reads from the file; 0 x 0 when it is no PNG.
ImageSize pngImageSize(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char signature[8] = {};
    file.read(signature, 8);
    // Only a file that starts with the PNG signature is handed to cairo; anything else gives 0 x
    // 0.
    if (std::string(signature, 8) != "\x89PNG\r\n\x1a\n") return {};
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    ImageSize size;
    // A failed read also leaves 0 x 0; the surface is destroyed either way.
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS)
        size = {cairo_image_surface_get_width(image), cairo_image_surface_get_height(image)};
    cairo_surface_destroy(image);
    return size;
}

class Pictures : public ToolTest {
protected:
    // The plot goes to curve.png under the test's folder; a null preset leaves the request's
    // preset as it is.
    CurveRequest curveRequest(const std::vector<std::string>& settings, const char* preset = nullptr) const {
        CurveRequest request;
        request.output = path("curve.png");
        request.componentsFolder = VMC_TEST_COMPONENTS_DIR;
        request.settings.settings = settings;
        if (preset != nullptr) request.settings.preset = preset;
        return request;
    }

    static double totalReduction(const CurvePoint& p) {
        // The larger channel of each stage, summed: 2 and 3 dB optical with 1 dB discrete give 4
        // dB.
        return std::max(p.opticalGR[0], p.opticalGR[1]) + std::max(p.discreteGR[0], p.discreteGR[1]);
    }
};

TEST_F(Pictures, WithEveryStageOutTheCurveIsTheUnityLine) {
    CurveMeasurement curve;
    ToolError error;
    ASSERT_TRUE(measureCurve(curveRequest(kStagesOut), curve, error)) << error.message;
    // 67 points with both ends, -60 and +6 dBFS, included.
    ASSERT_EQ(curve.points.size(), 67u);
    EXPECT_EQ(curve.points.front().inputLevel, -60.0);
    EXPECT_EQ(curve.points.back().inputLevel, 6.0);
    for (const CurvePoint& p : curve.points) {
        SCOPED_TRACE(p.inputLevel);
        for (int k = 0; k < 2; ++k) {
            // Above full scale the output stages saturate.
            if (p.inputLevel <= 0) {
                EXPECT_NEAR(p.outputLevel[k], p.inputLevel, 0.1);
            }
            // Switched-out stages report exactly zero, even above full scale where the output
            // level is not checked.
            EXPECT_EQ(p.opticalGR[k], 0.0);
            EXPECT_EQ(p.discreteGR[k], 0.0);
        }
        EXPECT_TRUE(p.settled);
    }
}

TEST_F(Pictures, AHeavyPresetReducesMoreTheLouderTheTone) {
    CurveMeasurement curve;
    ToolError error;
    ASSERT_TRUE(measureCurve(curveRequest({}, "Buss Heavy"), curve, error)) << error.message;
    ASSERT_EQ(curve.points.size(), 67u);
    EXPECT_NE(curve.settings.find("Buss Heavy"), std::string::npos) << curve.settings;
    for (size_t i = 1; i < curve.points.size(); ++i)
        EXPECT_GE(totalReduction(curve.points[i]), totalReduction(curve.points[i - 1]) - 0.05)
            << curve.points[i].inputLevel;
    const CurvePoint& top = curve.points.back();
    // At +6 dBFS the total must exceed the quietest point's by 3 dB, both stages must reduce and
    // the two channels' outputs must match within 0.05 dB.
    EXPECT_GT(totalReduction(top), totalReduction(curve.points.front()) + 3.0);
    EXPECT_GT(top.opticalGR[0], 0.5);
    EXPECT_GT(top.discreteGR[0], 0.5);
    EXPECT_LT(top.outputLevel[0], top.inputLevel - 1.0);
    EXPECT_NEAR(top.outputLevel[1], top.outputLevel[0], 0.05);
}

TEST_F(Pictures, TheCurveCommandWritesItsPlotAndPrintsItsTable) {
    CurveRequest request = curveRequest(kStagesOut);
    request.csv = true;
    request.sampleRate = 44100;
    ToolError error;
    // The table runCurve prints goes to stdout and is captured here.
    testing::internal::CaptureStdout();
    const bool ran = runCurve(request, error);
    const std::string table = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ran) << error.message;
    const std::vector<std::string> lines = linesOf(table);
    // One header line plus one line per point, 1 + 67 = 68, each with seven columns and so six
    // commas.
    ASSERT_EQ(lines.size(), 68u) << table;
    EXPECT_EQ(lines[0],
              "input_dbfs,output_dbfs_1,output_dbfs_2,optical_gr_db_1,optical_gr_db_2,discrete_gr_db_1,"
              "discrete_gr_db_2");
    EXPECT_EQ(lines[1].rfind("-60.00,", 0), 0u) << lines[1];
    EXPECT_EQ(lines[67].rfind("6.00,", 0), 0u) << lines[67];
    for (const std::string& line : lines)
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 6) << line;
    const ImageSize size = pngImageSize(path("curve.png"));
    EXPECT_EQ(size.width, 1600);
    EXPECT_EQ(size.height, 900);

    // A sample rate of 1000 is refused with the usage exit code.
    request.sampleRate = 1000;
    EXPECT_FALSE(runCurve(request, error));
    EXPECT_EQ(error.exitCode, kExitUsage);
}

// Time ticks carry the decimals their step needs: those of a file one sample long are told apart.
TEST_F(Pictures, TimeTicksShowAsManyDecimalsAsTheirStepNeeds) {
    const struct {
        double length;
        std::vector<std::string> firstLabels;
    } cases[] = {
        {60.0, {"0", "5", "10"}},
        {3.0, {"0.00", "0.25", "0.50"}},
        {0.9, {"0.0", "0.1", "0.2"}},
        {0.36, {"0.00", "0.05", "0.10"}},
        {1.0 / 44100, {"0.000000", "0.000002", "0.000004"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // Up to 12 ticks from 0 to the length, and the step between the first two sets the
        // decimals: 3 s gives steps of 0.25 and two decimals.
        const std::vector<double> ticks = plot::niceTicks(0, c.length, 12);
        ASSERT_GE(ticks.size(), 3u);
        std::vector<std::string> labels;
        for (double t : ticks)
            labels.push_back(plot::tickText(t, plot::TickFormat::Seconds, ticks[1] - ticks[0]));
        EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 3), c.firstLabels);
        // For 1/44100 s, about 22.7 µs, the step is 2 µs, and six decimals keep every label apart
        // from its neighbour.
        for (size_t i = 1; i < labels.size(); ++i)
            EXPECT_NE(labels[i], labels[i - 1]);
    }
}

// Two columns of 10 ms: a full-scale square wave in, half of it out, the reductions the unit
// reported for each render call (the larger of the two channels).
TEST_F(Pictures, TheTraceKeepsLevelsAndReductionsPerWindow) {
    // At 1000 Hz the 10 ms windows hold 10 frames each.
    RenderTrace trace(1000, 2, 2);
    std::vector<float> in(15, 1.0f), out(15, 0.5f);
    const float* inputs[2] = {in.data(), in.data()};
    const float* outputs[2] = {out.data(), nullptr}; // a missing channel counts as silence
    StageGains first;
    first.optical[1] = 0.5f;
    first.discrete[0] = 1.5f; // above 1: no reduction
    StageGains second;
    second.discrete[1] = 0.1f;
    // 15 frames: 10 fill the first window and 5 start the second.
    trace.add(inputs, outputs, 15, first);
    // The NaN falls in the second window's output, whose peak must still read 0.5.
    out[0] = std::nanf("");
    trace.add(inputs, outputs, 5, second);
    const std::vector<TraceColumn> columns = trace.columns();
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].frames, 10u);
    EXPECT_EQ(columns[0].inputPeak, 1.0f);
    // RMS over two channels: full-scale input gives 1, and 0.5 on one channel with the other
    // silent gives sqrt(0.25 / 2) = 0.5/√2.
    EXPECT_DOUBLE_EQ(columns[0].inputRMS(2), 1.0);
    EXPECT_EQ(columns[0].outputPeak, 0.5f);
    EXPECT_DOUBLE_EQ(columns[0].outputRMS(2), 0.5 / std::numbers::sqrt2);
    // Optical gain 0.5 on channel 1 is 20·log10(2) ≈ 6.0206 dB of reduction, and the gain of 1.5
    // counts as none.
    EXPECT_NEAR(columns[0].opticalReduction, 6.0206, 1e-4);
    EXPECT_EQ(columns[0].discreteReduction, 0.0f);
    // The second window saw both calls.
    EXPECT_NEAR(columns[1].opticalReduction, 6.0206, 1e-4);
    // Discrete gain 0.1 from the second call is 20 dB, while the window keeps the first call's
    // 6.0206 dB optical reduction.
    EXPECT_NEAR(columns[1].discreteReduction, 20.0, 1e-4);
    EXPECT_EQ(columns[1].outputPeak, 0.5f);
}

TEST_F(Pictures, ALongTraceMergesNeighboursAndKeepsTheirExtremes) {
    RenderTrace trace(48000, 1, 1);
    std::vector<float> in(480, 0.1f), out(480, 0.1f);
    const float* inputs[1] = {in.data()};
    const float* outputs[1] = {out.data()};
    StageGains gains;
    // With 3·kMaxColumns + 1 windows of 480 frames, two windows per column would still leave more
    // than kMaxColumns columns; the test expects four per column.
    for (size_t window = 0; window < 3 * RenderTrace::kMaxColumns + 1; ++window) {
        // One loud window with a deep reduction in the middle.
        const bool loud = window == RenderTrace::kMaxColumns;
        // Sample 7 of the loud window is the only input at 0.9, and its optical gain of 0.25 is
        // 20·log10(4) ≈ 12.04 dB.
        in[7] = loud ? 0.9f : 0.1f;
        gains.optical[0] = loud ? 0.25f : 1.0f;
        trace.add(inputs, outputs, 480, gains);
    }
    const std::vector<TraceColumn> columns = trace.columns();
    EXPECT_LE(columns.size(), RenderTrace::kMaxColumns);
    EXPECT_GE(columns.size(), RenderTrace::kMaxColumns / 2);
    EXPECT_EQ(trace.framesPerColumn(), 4u * 480u);
    uint64_t frames = 0;
    float loudest = 0, deepest = 0;
    for (const TraceColumn& column : columns) {
        frames += column.frames;
        loudest = std::max(loudest, column.inputPeak);
        deepest = std::max(deepest, column.opticalReduction);
    }
    EXPECT_EQ(frames, trace.totalFrames());
    // Merging loses no frames: the columns sum to every frame added.
    EXPECT_EQ(frames, (3 * RenderTrace::kMaxColumns + 1) * 480);
    EXPECT_EQ(loudest, 0.9f);
    EXPECT_NEAR(deepest, 12.041, 1e-3);
}

// A programme through a factory preset, traced block by block as the render command does.
TEST_F(Pictures, TheRenderPlotOfAProgrammeThroughTheUnit) {
    UnitHost host;
    ToolError error;
    ASSERT_TRUE(host.open(std::string(VMC_TEST_COMPONENTS_DIR), error)) << error.message;
    std::vector<FactoryPreset> presets;
    ASSERT_TRUE(host.factoryPresets(presets, error)) << error.message;
    FactoryPreset heavy;
    ASSERT_TRUE(findFactoryPreset(presets, "Buss Heavy", heavy, error)) << error.message;
    constexpr uint32_t kBlock = 512;
    // Prepared at 44.1 kHz with blocks of up to 512 frames before the preset is selected.
    ASSERT_TRUE(host.prepare(44100, 2, 2, 0, kBlock, error)) << error.message;
    ASSERT_TRUE(host.selectFactoryPreset(heavy, error)) << error.message;

    const TestAudio programme = makeProgramme(2, 3.0);
    RenderTrace trace(44100, 2, 2);
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    for (size_t start = 0; start < programme.frames(); start += kBlock) {
        // The last block may be shorter than 512; only its n frames are rendered and traced.
        const auto n = static_cast<uint32_t>(std::min<size_t>(kBlock, programme.frames() - start));
        const float* inputs[2] = {programme.channels[0].data() + start, programme.channels[1].data() + start};
        ASSERT_TRUE(
            host.render(static_cast<int64_t>(start), n, InputFeed{inputs, 2, n}, InputFeed{}, outputs, error))
            << error.message;
        StageGains gains;
        ASSERT_TRUE(host.stageGains(gains));
        // The gains read right after each render are the ones the trace attributes to that block.
        trace.add(inputs, outputs, n, gains);
    }
    float deepest = 0;
    for (const TraceColumn& column : trace.columns())
        deepest = std::max({deepest, column.opticalReduction, column.discreteReduction});
    EXPECT_GT(deepest, 1.0f);

    const char* keep = std::getenv("VMC_KEEP_PICTURES"); // a folder to look at the plot in
    const std::string plot = keep != nullptr ? std::string(keep) + "/render-plot.png" : path("plot.png");
    ASSERT_TRUE(writeRenderPlot(plot, trace, "programme  \u00b7  preset \"Buss Heavy\"", error))
        << error.message;
    const ImageSize size = pngImageSize(plot);
    EXPECT_EQ(size.width, 1600);
    EXPECT_EQ(size.height, 900);
}

TEST_F(Pictures, APlotThatCannotBeWrittenLeavesNothingBehind) {
    RenderTrace trace(44100, 1, 1);
    // A directory named taken.png cannot be overwritten, and missing/ is a folder that does not
    // exist.
    std::filesystem::create_directory(path("taken.png"));
    for (const std::string& name : {path("missing/plot.png"), path("taken.png")}) {
        SCOPED_TRACE(name);
        ToolError error;
        EXPECT_FALSE(writeRenderPlot(name, trace, "nothing", error));
        EXPECT_EQ(error.exitCode, kExitOutput);
        EXPECT_NE(error.message.find(name), std::string::npos) << error.message;
        // After each failure only the directory the test made may remain.
        EXPECT_EQ(folder().entries(), std::vector<std::string>{"taken.png"});
    }
}

// The unit's private stage-gain property: below 1 under a loud tone, 1 at once when bypassed.
TEST_F(Pictures, TheUnitReportsItsStageGains) {
    UnitHost host;
    ToolError error;
    ASSERT_TRUE(host.open(std::string(VMC_TEST_COMPONENTS_DIR), error)) << error.message;
    std::vector<FactoryPreset> presets;
    FactoryPreset heavy;
    ASSERT_TRUE(host.factoryPresets(presets, error) && findFactoryPreset(presets, "Buss Heavy", heavy, error))
        << error.message;
    ASSERT_TRUE(host.prepare(48000, 2, 2, 0, 480, error)) << error.message;
    ASSERT_TRUE(host.selectFactoryPreset(heavy, error)) << error.message;
    std::vector<float> tone(480), left(480), right(480);
    const float* inputs[2] = {tone.data(), tone.data()};
    float* outputs[2] = {left.data(), right.data()};
    StageGains gains;
    int64_t position = 0;
    const auto render = [&](float amplitude, int blocks) {
        // 48 samples per cycle at 48 kHz is 1 kHz, so each 480-sample block holds ten whole
        // cycles.
        for (size_t i = 0; i < tone.size(); ++i) // whole cycles of 1 kHz
            tone[i] = amplitude *
                      static_cast<float>(std::sin(2 * std::numbers::pi * static_cast<double>(i) / 48.0));
        for (int b = 0; b < blocks; ++b, position += 480)
            ASSERT_TRUE(host.render(position, 480, InputFeed{inputs, 2, 480}, InputFeed{}, outputs, error))
                << error.message;
        ASSERT_TRUE(host.stageGains(gains));
    };
    // Each stage either reduces (below 0.95) or applies exactly 1.
    const auto expectGains = [&](bool opticalReduces, bool discreteReduces) {
        for (int k = 0; k < 2; ++k)
            for (const auto& [gain, reduces] : {std::pair{gains.optical[k], opticalReduces},
                                                std::pair{gains.discrete[k], discreteReduces}}) {
                if (reduces) {
                    EXPECT_LT(gain, 0.95f) << k;
                } else {
                    EXPECT_EQ(gain, 1.0f) << k;
                }
            }
    };
    // Silence first: neither stage reduces, so both gains read exactly 1.
    render(0.0f, 10);
    expectGains(false, false);
    // 200 blocks of 480 frames, two seconds of full-scale tone.
    render(1.0f, 200);
    expectGains(true, true);

    // The optical stage switched out: its gain, not the other's, reads 1.
    std::vector<ParameterDescription> parameters;
    ASSERT_TRUE(host.describeParameters(parameters, error)) << error.message;
    const std::optional<size_t> opticalSwitch = findParameter(parameters, "OBy1", "Optical Bypass 1");
    ASSERT_TRUE(opticalSwitch);
    // Value 0 switches the optical stage of set 1 out.
    ASSERT_TRUE(host.setParameterValue(parameters[*opticalSwitch].id, 0.0f, error)) << error.message;
    render(1.0f, 20);
    expectGains(false, true);

    const UInt32 bypass = 1;
    // Bypass through the Audio Unit property; after one block both stages must read 1.
    ASSERT_EQ(AudioUnitSetProperty(host.unit(), kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0,
                                   &bypass, sizeof bypass),
              noErr);
    render(1.0f, 1);
    expectGains(false, false);
}

// The report comes from the unit opened, whichever bundle that is, and names this host.
TEST_F(Pictures, InfoReportsTheOpenedUnitInThisHost) {
    // The copy in another folder checks that the report follows --components.
    ASSERT_TRUE(copyBuiltComponentTo("elsewhere"));
    const ToolResult result = run({"info", "--components", "elsewhere"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* part :
         {"Effect: Velmoran Mastering Compressor", "Host: velmoranmc (Internal Version 1.5.1)",
          "Plugin Type: AU", "Processing type: TQDSPFLOAT"})
        EXPECT_NE(result.out.find(part), std::string::npos) << part << "\n" << result.out;
}

} // namespace
