#include "tools/velmoranmc/RenderCommand.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/velmoranmc/AudioFiles.h"
#include "tools/velmoranmc/ChannelLayout.h"
#include "tools/velmoranmc/FileIdentity.h"
#include "tools/velmoranmc/PresetFiles.h"
#include "tools/velmoranmc/ProgressBar.h"
#include "tools/velmoranmc/SignalAnalyser.h"
#include "tools/velmoranmc/UnitHost.h"

namespace velmoranmc {
namespace {

std::string formatDecibels(double value, const char* unit) {
    char text[48];
    if (std::isinf(value) && value < 0)
        std::snprintf(text, sizeof text, "-inf %s", unit);
    else
        std::snprintf(text, sizeof text, value >= 0.05 ? "+%.1f %s" : "%.1f %s", value, unit);
    return text;
}

// What each meter watched and the extreme it reached.
struct MeterWatch {
    ParameterDescription meter;
    std::string source; // the meter select's text, e.g. "Optical"; empty when unknown
    bool showsLevel = false;
    float extreme = 0;
    bool seen = false;
};

void deinterleave(const float* interleaved, uint32_t channels, uint32_t frames,
                  std::vector<std::vector<float>>& out) {
    for (uint32_t n = 0; n < frames; ++n)
        for (uint32_t c = 0; c < channels; ++c)
            out[c][n] = interleaved[n * channels + c];
}

// Reads up to `frames` frames, fewer only at the end of the file.
int64_t readFully(SoundFileReader& reader, float* interleaved, int64_t frames, ToolError& error) {
    int64_t done = 0;
    while (done < frames) {
        const int64_t got = reader.read(interleaved + done * reader.channels(), frames - done, error);
        if (got < 0) return -1;
        if (got == 0) break;
        done += got;
    }
    return done;
}

} // namespace

bool runRender(const RenderRequest& request, ToolError& error) {
    // Files first: every problem with them is reported before the unit is touched.
    SoundFileReader input;
    if (!input.open(request.input, "input", error)) return false;
    const uint32_t channels = static_cast<uint32_t>(input.channels());
    const int sampleRate = input.sampleRate();

    SoundFileReader key;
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
        if (key.frames() >= 0 && input.frames() >= 0 && key.frames() > input.frames())
            return error.set(kExitInput,
                             "key file '" + *request.keyFile + "' is longer than the input (" +
                                 std::to_string(key.frames()) + " frames against " +
                                 std::to_string(input.frames()) +
                                 "); it may be as long or shorter (shorter ones are padded with silence)");
    }
    if (request.settings.stateFile && ::access(request.settings.stateFile->c_str(), R_OK) != 0)
        return error.set(kExitInput, "cannot read state file '" + *request.settings.stateFile +
                                         "': " + std::strerror(errno));

    // Outputs never land on a file this run reads, nor on each other. Saving the state back
    // into the state file it came from is an update, not an accident.
    struct NamedFile {
        std::string path;
        const char* role;
        bool state;
    };
    std::vector<NamedFile> readFiles = {{request.input, "the input file", false}};
    if (request.keyFile) readFiles.push_back({*request.keyFile, "the key file", false});
    if (request.settings.stateFile)
        readFiles.push_back({*request.settings.stateFile, "the state file", true});
    std::vector<NamedFile> written = {{request.output, "OUT", false}};
    if (request.saveStateFile) written.push_back({*request.saveStateFile, "--save-state", true});
    for (const NamedFile& out : written)
        for (const NamedFile& in : readFiles)
            if (!(out.state && in.state) && refersToSameFile(out.path, in.path))
                return error.set(kExitUsage, std::string("refusing to write ") + out.role + " '" + out.path +
                                                 "' over " + in.role + "; name another file");
    if (request.saveStateFile && refersToSameFile(request.output, *request.saveStateFile))
        return error.set(kExitUsage, "OUT and --save-state name the same file '" + request.output + "'");
    int outputFormat = 0;
    if (!formatForExtension(request.output, static_cast<int>(std::max<uint32_t>(channels, 1)), sampleRate,
                            outputFormat, error))
        return false;

    UnitHost host;
    if (!host.open(request.componentsFolder, error)) return false;
    const std::vector<AUChannelInfo> configurations = host.supportedChannels();
    const uint32_t outputs = chooseOutputChannels(configurations, channels);
    if (outputs == 0 || channels > 8) {
        std::string accepted = configurations.empty() ? std::string("mono or stereo files")
                                                      : describeConfigurations(configurations);
        return error.set(kExitInput, "input '" + request.input + "' has " + std::to_string(channels) +
                                         " channels; the compressor accepts " + accepted);
    }

    std::vector<ParameterDescription> parameters;
    if (!host.describeParameters(parameters, error)) return false;
    ResolvedSettings resolved;
    if (!resolveSettings(host, parameters, request.settings, resolved, error)) return false;
    const uint32_t block = request.blockSize;
    if (!host.prepare(sampleRate, channels, outputs, request.keyFile ? channels : 0, block, error))
        return false;
    if (!applySettings(host, parameters, request.settings, resolved, error)) return false;

    SoundFileWriter writer;
    if (!writer.open(request.output, static_cast<int>(outputs), sampleRate, error)) return false;

    // Meters: which source each one shows decides whether its extreme is a gain reduction.
    std::vector<MeterWatch> meters;
    for (const ParameterDescription& parameter : parameters) {
        if (!parameter.meter) continue;
        MeterWatch watch;
        watch.meter = parameter;
        const std::string number = std::to_string(meters.size() + 1);
        const std::optional<size_t> select =
            findParameter(parameters, ("Mtr" + number).c_str(), ("Meter Select " + number).c_str());
        if (select) {
            const ParameterDescription& selector = parameters[*select];
            const float step = host.parameterValue(selector.id);
            const size_t index = static_cast<size_t>(std::max(0.0f, step) + 0.5f);
            if (index < selector.valueTexts.size()) watch.source = selector.valueTexts[index];
        }
        watch.showsLevel = watch.source == "Output";
        meters.push_back(watch);
    }

    std::vector<float> inputInterleaved(static_cast<size_t>(block) * channels);
    std::vector<std::vector<float>> mainPlanar(channels, std::vector<float>(block));
    std::vector<float> keyInterleaved(request.keyFile ? static_cast<size_t>(block) * key.channels() : 0);
    std::vector<std::vector<float>> keyPlanar(request.keyFile ? channels : 0, std::vector<float>(block));
    std::vector<std::vector<float>> outPlanar(outputs, std::vector<float>(block));
    std::vector<float> outInterleaved(static_cast<size_t>(block) * outputs);
    std::vector<const float*> mainPointers(channels), keyPointers(keyPlanar.size());
    std::vector<float*> outPointers(outputs);
    for (uint32_t c = 0; c < channels; ++c)
        mainPointers[c] = mainPlanar[c].data();
    for (size_t c = 0; c < keyPlanar.size(); ++c)
        keyPointers[c] = keyPlanar[c].data();
    for (uint32_t c = 0; c < outputs; ++c)
        outPointers[c] = outPlanar[c].data();

    SignalAnalyser inputStats(sampleRate, static_cast<int>(channels));
    SignalAnalyser outputStats(sampleRate, static_cast<int>(outputs));
    ProgressBar progress("rendering", input.frames());
    int64_t position = 0;
    bool keyEnded = !request.keyFile;
    for (;;) {
        const int64_t frames = readFully(input, inputInterleaved.data(), block, error);
        if (frames < 0) return false;
        if (frames == 0) break;
        const uint32_t n = static_cast<uint32_t>(frames);
        deinterleave(inputInterleaved.data(), channels, n, mainPlanar);

        InputFeed mainFeed{mainPointers.data(), channels, n};
        InputFeed keyFeed{};
        if (request.keyFile) {
            int64_t keyFrames = 0;
            if (!keyEnded) {
                keyFrames = readFully(key, keyInterleaved.data(), n, error);
                if (keyFrames < 0) return false;
                keyEnded = keyFrames < n;
            }
            const uint32_t keyChannels = static_cast<uint32_t>(key.channels());
            for (uint32_t i = 0; i < n; ++i) {
                const bool have = i < keyFrames;
                // The key bus carries as many channels as the input: a mono key feeds both,
                // a stereo key into a mono input is mixed down.
                if (keyChannels == channels) {
                    for (uint32_t c = 0; c < channels; ++c)
                        keyPlanar[c][i] = have ? keyInterleaved[i * keyChannels + c] : 0.0f;
                } else if (keyChannels == 1) {
                    for (uint32_t c = 0; c < channels; ++c)
                        keyPlanar[c][i] = have ? keyInterleaved[i] : 0.0f;
                } else {
                    float sum = 0.0f;
                    for (uint32_t c = 0; c < keyChannels && have; ++c)
                        sum += keyInterleaved[i * keyChannels + c];
                    for (uint32_t c = 0; c < channels; ++c)
                        keyPlanar[c][i] = sum / static_cast<float>(keyChannels);
                }
            }
            keyFeed = InputFeed{keyPointers.data(), channels, n};
        }

        if (!host.render(position, n, mainFeed, keyFeed, outPointers.data(), error)) return false;
        for (MeterWatch& watch : meters) {
            const float value = host.parameterValue(watch.meter.id);
            if (!watch.seen || (watch.showsLevel ? value > watch.extreme : value < watch.extreme))
                watch.extreme = value;
            watch.seen = true;
        }
        inputStats.add(mainPointers.data(), static_cast<int32_t>(n));
        outputStats.add(outPointers.data(), static_cast<int32_t>(n));
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t c = 0; c < outputs; ++c)
                outInterleaved[i * outputs + c] = outPlanar[c][i];
        if (!writer.write(outInterleaved.data(), n, error)) return false;
        host.pumpRunLoop();
        position += n;
        progress.update(position);
    }
    progress.finish();
    if (!keyEnded) {
        // Lengths the files did not declare are compared here.
        std::vector<float> probe(static_cast<size_t>(key.channels()));
        const int64_t more = readFully(key, probe.data(), 1, error);
        if (more < 0) return false;
        if (more > 0)
            return error.set(kExitInput, "key file '" + *request.keyFile +
                                             "' is longer than the input; it may be as long or shorter "
                                             "(shorter ones are padded with silence)");
    }
    if (!writer.commit(error)) return false;
    if (request.saveStateFile && !saveStateFile(host, *request.saveStateFile, error)) return false;

    std::printf("velmoranmc: rendered '%s' to '%s'\n", request.input.c_str(), request.output.c_str());
    std::printf("  input     %u channel(s), %d Hz, %.2f s, %s\n", channels, sampleRate,
                static_cast<double>(position) / sampleRate, input.describe().c_str());
    std::printf("  output    %u channel(s), %s\n", outputs, describeFormat(writer.format()).c_str());
    if (request.keyFile) std::printf("  key       '%s'\n", request.keyFile->c_str());
    std::printf("  settings  %s\n", resolved.description.c_str());
    std::printf("  %-8s  %-12s  %s\n", "", "peak", "loudness");
    std::printf("  %-8s  %-12s  %s\n", "in", formatDecibels(toDecibels(inputStats.peak()), "dBFS").c_str(),
                formatDecibels(inputStats.integratedLoudness(), "LUFS").c_str());
    std::printf("  %-8s  %-12s  %s\n", "out", formatDecibels(toDecibels(outputStats.peak()), "dBFS").c_str(),
                formatDecibels(outputStats.integratedLoudness(), "LUFS").c_str());
    for (size_t i = 0; i < meters.size(); ++i) {
        const MeterWatch& watch = meters[i];
        const std::string text =
            watch.seen ? host.displayText(watch.meter.id, watch.extreme) : std::string("-");
        const std::string source =
            watch.source.empty() ? watch.meter.name : watch.meter.name + " (" + watch.source + ")";
        if (watch.showsLevel) {
            std::printf("  %-24s highest reading %s\n", source.c_str(), text.c_str());
        } else {
            // A gain meter reads 0 VU with no reduction; its lowest reading is the largest reduction.
            double reading = 0;
            std::string shown = text;
            if (std::sscanf(text.c_str(), "%lf", &reading) == 1) {
                char amount[32];
                std::snprintf(amount, sizeof amount, "%.1f dB", std::max(0.0, -reading));
                shown = amount;
            }
            std::printf("  %-24s largest gain reduction %s\n", source.c_str(), shown.c_str());
        }
    }
    std::printf("  clipped samples (above 0 dBFS): in %lld, out %lld\n",
                static_cast<long long>(inputStats.clippedSamples()),
                static_cast<long long>(outputStats.clippedSamples()));
    std::printf("  loudness: K-weighted, gated integrated loudness (LUFS)\n");
    if (request.saveStateFile) std::printf("  state saved to '%s'\n", request.saveStateFile->c_str());
    std::fflush(stdout);
    return true;
}

} // namespace velmoranmc
