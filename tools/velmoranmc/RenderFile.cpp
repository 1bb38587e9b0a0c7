/*
 * Renders one file through the audio unit. checkFiles opens the input and the optional key, checks
 * them against each other, and refuses outputs that would land on a file being read or on each
 * other. It also tests the output format and whether the state and plot files can be written, all
 * before the unit is opened. renderFile then opens and prepares the unit, applies the settings,
 * opens the writer and hands everything to RenderLoop. The loop reads blocks, deinterleaves them,
 * renders, measures and writes until the input runs out. Only after that are the audio committed,
 * the state saved, the plot written and the outcome filled in.
 */
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "tools/velmoranmc/AudioFiles.h"
#include "tools/velmoranmc/ChannelLayout.h"
#include "tools/velmoranmc/FileIdentity.h"
#include "tools/velmoranmc/KeyFeed.h"
#include "tools/velmoranmc/OutputFiles.h"
#include "tools/velmoranmc/PresetFiles.h"
#include "tools/velmoranmc/ProgressBar.h"
#include "tools/velmoranmc/RenderCommand.h"
#include "tools/velmoranmc/RenderTrace.h"
#include "tools/velmoranmc/SignalAnalyser.h"
#include "tools/velmoranmc/UnitHost.h"

namespace velmoranmc {
namespace {

// `role` names the file in messages. `state` marks the state files, so writing --save-state over
// the state file that was read is allowed.
struct NamedFile {
    std::string path;
    const char* role;
    bool state;
};

// Every problem with the files is reported before the unit is touched.
bool checkFiles(const RenderRequest& request, SoundFileReader& input, SoundFileReader& key,
                ToolError& error) {
    // Standard input can feed only one reader, so the input and the key cannot both be "-".
    if (request.input == "-" && request.keyFile && *request.keyFile == "-")
        return error.set(kExitUsage, "only one file can come from standard input");
    if (!input.open(request.input, "input", error)) return false;
    const int sampleRate = input.sampleRate();
    if (request.keyFile) {
        if (!key.open(*request.keyFile, "key file", error)) return false;
        if (key.sampleRate() != sampleRate)
            return error.set(kExitInput, "key file '" + *request.keyFile + "' runs at " +
                                             std::to_string(key.sampleRate()) +
                                             " Hz; it must match the input's " + std::to_string(sampleRate) +
                                             " Hz");
        if (key.channels() > 2)
            return error.set(kExitInput, "key file '" + *request.keyFile + "' has " +
                                             std::to_string(key.channels()) +
                                             " channels; give a mono or stereo key");
        // A negative frame count means the length is unknown, and then the comparison is skipped.
        // A key exactly as long as the input passes.
        if (key.frames() >= 0 && input.frames() >= 0 && key.frames() > input.frames())
            return error.set(kExitInput,
                             "key file '" + *request.keyFile + "' is longer than the input (" +
                                 std::to_string(key.frames()) + " frames against " +
                                 std::to_string(input.frames()) +
                                 "); it may be as long or shorter (shorter ones are padded with silence)");
    }
    // The state file is only tested for read access here.
    if (request.settings.stateFile && ::access(request.settings.stateFile->c_str(), R_OK) != 0)
        return error.set(kExitInput, "cannot read state file '" + *request.settings.stateFile +
                                         "': " + std::strerror(errno));

    // Outputs never land on a file this run reads, nor on each other. Saving the state back
    // into the state file it came from is an update, not an accident.
    std::vector<NamedFile> readFiles = {{request.input, "the input file", false}};
    if (request.keyFile) readFiles.push_back({*request.keyFile, "the key file", false});
    if (request.settings.stateFile)
        readFiles.push_back({*request.settings.stateFile, "the state file", true});
    std::vector<NamedFile> written = {{request.output, "OUT", false}};
    if (request.saveStateFile) written.push_back({*request.saveStateFile, "--save-state", true});
    if (request.plotFile) written.push_back({*request.plotFile, "--plot", false});
    for (const NamedFile& out : written) {
        if (out.path == "-") continue;
        // Example: --save-state naming the state file that was read is allowed, since both are
        // state files. --plot naming the input is refused.
        for (const NamedFile& in : readFiles)
            if (in.path != "-" && !(out.state && in.state) && refersToSameFile(out.path, in.path))
                return error.set(kExitUsage, std::string("refusing to write ") + out.role + " '" + out.path +
                                                 "' over " + in.role + "; name another file");
    }
    // Each pair of outputs is compared once. Only the first entry, OUT, can be "-", and that is
    // why only written[a] is tested for it.
    for (size_t a = 0; a < written.size(); ++a)
        for (size_t b = a + 1; b < written.size(); ++b)
            if (written[a].path != "-" && refersToSameFile(written[a].path, written[b].path))
                return error.set(kExitUsage, std::string(written[a].role) + " and " + written[b].role +
                                                 " name the same file '" + written[a].path + "'");
    // A state or picture that cannot be written is found now, not after a long render.
    if (request.saveStateFile && !checkOutputWritable(*request.saveStateFile, "state file", error))
        return false;
    if (request.plotFile && !checkOutputWritable(*request.plotFile, "plot", error)) return false;
    int outputFormat = 0;
    // The format comes from --format (as ".ext") or from the output path, with at least one
    // channel. The chosen format is discarded, so this call only proves the format is valid.
    return formatForExtension(request.format ? "." + *request.format : request.output,
                              std::max(input.channels(), 1), sampleRate, outputFormat, error);
}

// Warnings are kept in the outcome even when quiet, and printed only otherwise.
void warn(const RenderRequest& request, RenderOutcome& outcome, const std::string& text) {
    outcome.warnings.push_back(text);
    if (request.verbosity != Verbosity::Quiet)
        std::fprintf(stderr, "velmoranmc: warning: %s\n", text.c_str());
}

// Key In on with nothing on the key input: the detectors hear silence.
void checkKeyInput(UnitHost& host, const std::vector<ParameterDescription>& parameters,
                   const RenderRequest& request, RenderOutcome& outcome) {
    // A key file feeds the detectors, so there is nothing to warn about.
    if (request.keyFile) return;
    const std::optional<size_t> keyIn = findParameter(parameters, "keyI", "Key In");
    if (!keyIn) return;
    const ParameterDescription& parameter = parameters[*keyIn];
    // Compared on the unit's display text for the current value, so only a parameter showing
    // exactly "In" triggers the warning.
    if (host.displayText(parameter.id, host.parameterValue(parameter.id)) != "In") return;
    warn(request, outcome,
         "Key In is on (from the " +
             std::string(request.settings.stateFile ? "state file"
                                                    : (request.settings.preset ? "preset" : "settings")) +
             ") but no --key file is given: the detectors hear silence and nothing is compressed; give "
             "--key FILE or --set keyI=Out");
}

// Sized once for a full block. The pointer vectors point into the planar vectors, which are never
// resized afterwards, so the pointers stay valid for the whole render.
class RenderBuffers {
public:
    RenderBuffers(uint32_t channels, uint32_t outputs, uint32_t block)
        : inputInterleaved(static_cast<size_t>(block) * channels),
          mainPlanar(channels, std::vector<float>(block)), outPlanar(outputs, std::vector<float>(block)),
          outInterleaved(static_cast<size_t>(block) * outputs), mainPointers(channels), outPointers(outputs) {
        for (uint32_t c = 0; c < channels; ++c)
            mainPointers[c] = mainPlanar[c].data();
        for (uint32_t c = 0; c < outputs; ++c)
            outPointers[c] = outPlanar[c].data();
    }

    // Frame n of channel c sits at n * channels + c in the interleaved buffer.
    void deinterleaveInput(uint32_t frames) {
        const size_t channels = mainPlanar.size();
        for (uint32_t n = 0; n < frames; ++n)
            for (size_t c = 0; c < channels; ++c)
                mainPlanar[c][n] = inputInterleaved[n * channels + c];
    }

    // Counts the samples beyond full scale; with `clip`, keeps what the file will hold.
    int64_t interleaveOutput(uint32_t frames, bool clip) {
        // Overs are counted whether or not clipping is on. With `clip`, the planar samples
        // themselves are clamped too, so anything reading outPlanar afterwards sees the clamped
        // values.
        const size_t outputs = outPlanar.size();
        int64_t overs = 0;
        for (size_t c = 0; c < outputs; ++c)
            for (uint32_t i = 0; i < frames; ++i) {
                float& sample = outPlanar[c][i];
                if (sample > 1.0f || sample < -1.0f) {
                    ++overs;
                    if (clip) sample = std::clamp(sample, -1.0f, 1.0f);
                }
                outInterleaved[i * outputs + c] = sample;
            }
        return overs;
    }

    std::vector<float> inputInterleaved;
    std::vector<std::vector<float>> mainPlanar;
    std::vector<std::vector<float>> outPlanar;
    std::vector<float> outInterleaved;
    std::vector<const float*> mainPointers;
    std::vector<float*> outPointers;
};

// Borrows everything from renderFile except the key feed, which it owns.
struct RenderLoop {
    UnitHost& host;
    SoundFileReader& input;
    std::unique_ptr<KeyFeed> key;
    SoundFileWriter& writer;
    std::vector<MeterWatch>& meters;
    RenderTrace* trace;
    uint32_t channels, outputs, block;
    bool showProgress;

    bool run(RenderOutcome& outcome, ToolError& error) {
        RenderBuffers buffers(channels, outputs, block);
        SignalAnalyser inputStats(input.sampleRate(), static_cast<int>(channels));
        SignalAnalyser outputStats(input.sampleRate(), static_cast<int>(outputs));
        ProgressBar progress("rendering", input.frames(), showProgress);
        int64_t position = 0;
        int64_t outputOvers = 0; // before a whole-number format holds them at full scale
        const bool clip = writer.clipsAtFullScale();
        for (;;) {
            // Negative means failure, 0 means the end. A short count is the last, partial block.
            const int64_t frames = readFully(input, buffers.inputInterleaved.data(), block, error);
            if (frames < 0) return false;
            if (frames == 0) break;
            const uint32_t n = static_cast<uint32_t>(frames);
            buffers.deinterleaveInput(n);
            const InputFeed mainFeed{buffers.mainPointers.data(), channels, n};
            // Without a key file the key feed stays empty.
            InputFeed keyFeed{};
            if (key) {
                if (!key->read(n, error)) return false;
                keyFeed = key->feed(n);
            }
            // `position` is the number of frames already rendered, passed in as the block's start.
            if (!host.render(position, n, mainFeed, keyFeed, buffers.outPointers.data(), error)) return false;
            observeMeters(host, meters);
            if (trace) {
                StageGains gains{};
                host.stageGains(gains);
                trace->add(buffers.mainPointers.data(), buffers.outPointers.data(), n, gains);
            }
            // Comes after trace->add, which sees the unclamped output, and before outputStats.add,
            // which measures the clamped samples.
            outputOvers += buffers.interleaveOutput(n, clip);
            inputStats.add(buffers.mainPointers.data(), static_cast<int32_t>(n));
            outputStats.add(buffers.outPointers.data(), static_cast<int32_t>(n));
            if (!writer.write(buffers.outInterleaved.data(), n, error)) return false;
            host.pumpRunLoop();
            position += n;
            progress.update(position);
        }
        progress.finish();
        // The key is checked only after the input has run out.
        if (key && !key->checkEnded(error)) return false;
        outcome.frames = position;
        outcome.input = inputStats.figures();
        outcome.output = outputStats.figures();
        // The overs count is taken before clamping, so it counts samples the file may hold at full
        // scale.
        outcome.output.overs = outputOvers;
        if (trace) trace->setShortTermLoudness(inputStats.shortTermSeries(), outputStats.shortTermSeries());
        return true;
    }
};

} // namespace

bool renderFile(const RenderRequest& request, RenderOutcome& outcome, ToolError& error) {
    const auto started = std::chrono::steady_clock::now();
    outcome = RenderOutcome{};
    SoundFileReader input, key;
    if (!checkFiles(request, input, key, error)) return false;
    const uint32_t channels = static_cast<uint32_t>(input.channels());
    const int sampleRate = input.sampleRate();

    UnitHost host;
    if (!host.open(request.componentsFolder, error)) return false;
    outcome.componentPath = host.componentPath();
    const std::vector<AUChannelInfo> configurations = host.supportedChannels();
    const uint32_t outputs = chooseOutputChannels(configurations, channels);
    // More than 8 input channels are refused even when the unit reports a matching configuration.
    if (outputs == 0 || channels > 8) {
        const std::string accepted = configurations.empty() ? std::string("mono or stereo files")
                                                            : describeConfigurations(configurations);
        return error.set(kExitInput, "input '" + request.input + "' has " + std::to_string(channels) +
                                         " channels; the compressor accepts " + accepted);
    }
    std::vector<ParameterDescription> parameters;
    if (!host.describeParameters(parameters, error)) return false;
    ResolvedSettings resolved;
    if (!resolveSettings(host, parameters, request.settings, resolved, error)) return false;
    // The key gets as many channels as the input when a key file is given, and none otherwise.
    // Settings are resolved before prepare and applied after it.
    if (!host.prepare(sampleRate, channels, outputs, request.keyFile ? channels : 0, request.blockSize,
                      error))
        return false;
    if (!applySettings(host, parameters, request.settings, resolved, error)) return false;
    // Runs after applySettings, so it sees the Key In value the render will use.
    checkKeyInput(host, parameters, request, outcome);

    SoundFileWriter writer;
    // The file is given the unit's output channel count, not the input's.
    if (!writer.open(request.output, static_cast<int>(outputs), sampleRate, request.format.value_or(""),
                     error))
        return false;
    std::vector<MeterWatch> meters = watchMeters(host, parameters);
    std::unique_ptr<RenderTrace> trace;
    // A trace is collected only when a plot was asked for.
    if (request.plotFile) trace = std::make_unique<RenderTrace>(sampleRate, channels, outputs);
    RenderLoop loop{host,
                    input,
                    request.keyFile ? std::make_unique<KeyFeed>(key, channels, request.blockSize) : nullptr,
                    writer,
                    meters,
                    trace.get(),
                    channels,
                    outputs,
                    request.blockSize,
                    request.showProgress && request.verbosity != Verbosity::Quiet};
    if (!loop.run(outcome, error)) return false;
    // These warnings depend on what the loop read, so they come only after it has run.
    if (input.promisesMoreThanItHolds())
        warn(request, outcome,
             "input '" + request.input +
                 "' ends before the audio its header promises (the file is cut off); " +
                 std::to_string(outcome.frames) + " frames were rendered");
    if (outcome.input.nonFinite > 0)
        warn(request, outcome,
             "input '" + request.input + "' holds " + std::to_string(outcome.input.nonFinite) +
                 " non-finite samples (NaN or infinity); the unit hears them as silence, and the input is "
                 "measured so");
    if (!outcome.input.integrated)
        warn(request, outcome,
             "input '" + request.input + "' is shorter than 0.4 s, too short for an integrated loudness");
    // The steps run in order: audio, then state, then plot. A later failure returns false after
    // the earlier files are already written.
    if (!writer.commit(error)) return false;
    if (request.saveStateFile && !saveStateFile(host, *request.saveStateFile, error)) return false;
    if (trace &&
        !writeRenderPlot(*request.plotFile, *trace, request.input + "  |  " + resolved.description, error))
        return false;

    // These fields are filled only after every step has succeeded.
    outcome.inputChannels = channels;
    outcome.outputChannels = outputs;
    outcome.sampleRate = sampleRate;
    outcome.inputFormat = input.describe();
    outcome.outputFormat = describeFormat(writer.format());
    outcome.outputClipsAtFullScale = writer.clipsAtFullScale();
    outcome.settings = resolved.description;
    outcome.meters = meterResults(host, meters);
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return true;
}

} // namespace velmoranmc
