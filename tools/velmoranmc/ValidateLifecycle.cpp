/*
 * Validation checks on the unit's life cycle: opening and closing, parameter ranges and text round
 * trips, changes of sample rate and maximum frames, and which channel layouts it takes. Each check
 * opens its own instances through UnitHost, ValidationUnit or PanelSession and drives them through
 * host calls. It returns a failed outcome naming the first problem found, or a passed one with a
 * one-line summary. Random signals come from checkRandom with the check's key, so a seed
 * reproduces a run. rendersCleanly is the shared test that a prepared unit renders noise without
 * error and without non-finite or subnormal samples.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "sdk/audiounit/AudioComponentRegistry.h"
#include "tools/velmoranmc/PanelSession.h"
#include "tools/velmoranmc/ValidationCheck.h"
#include "tools/velmoranmc/ValidationUnit.h"

namespace velmoranmc {
namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string millisecondsText(double ms) {
    char text[32];
    // Below 10 ms two decimals are kept, else none: 3.14159 gives "3.14 ms" and 42.7 gives "43
    // ms".
    std::snprintf(text, sizeof text, ms < 10.0 ? "%.2f ms" : "%.0f ms", ms);
    return text;
}

std::string valueText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// A short burst of noise through a prepared unit: no error and nothing a host may not receive.
bool rendersCleanly(ValidationUnit& unit, std::mt19937_64& random, uint32_t frames, std::string& problem) {
    const Signal input = noiseSignal(unit.layout().inputs, frames, 0.5f, random);
    // The key signal gets at least one channel so noiseSignal always has something to make, but it
    // is passed only when the layout has key channels.
    const Signal key = noiseSignal(std::max<uint32_t>(unit.layout().keyChannels, 1), frames, 0.5f, random);
    Signal output;
    ToolError error;
    if (!unit.renderAll(
            input, unit.layout().keyChannels > 0 ? &key : nullptr, output,
            [&] { return unit.layout().maxFrames; }, error)) {
        problem = error.message;
        return false;
    }
    const SampleCensus census = takeCensus(output);
    // Either kind of bad sample fails the render, and both counts go into the problem text.
    if (census.nonFinite > 0 || census.subnormal > 0) {
        problem = std::to_string(census.nonFinite) + " non-finite and " + std::to_string(census.subnormal) +
                  " subnormal samples out";
        return false;
    }
    return true;
}

} // namespace

CheckOutcome checkOpenAndClose(const ValidationContext& context) {
    // rounds sets both the cold and the warm count; the loop below runs 2 * rounds times.
    const int rounds = 100;
    ToolError error;
    auto start = Clock::now();
    double firstOpen = 0, initialise = 0, editor = 0;
    std::vector<double> opens;
    {
        // The first open is timed on its own and kept out of the median of the cold opens.
        UnitHost host;
        if (!host.open(context.componentsFolder, error)) return failed(error.message);
        firstOpen = millisecondsSince(start);
    }
    // Cold: opened and closed; warm: opened, initialised, one block rendered, closed.
    std::mt19937_64 random = checkRandom(context, "open");
    // With 100 rounds, rounds 0 to 99 are cold and 100 to 199 warm. Only cold opens are timed, and
    // each instance closes when its ValidationUnit leaves scope at the end of the round. Warm
    // round numbers in messages restart from 1.
    for (int round = 0; round < 2 * rounds; ++round) {
        const bool warm = round >= rounds;
        start = Clock::now();
        ValidationUnit unit;
        UnitLayout layout;
        if (!warm) {
            if (!unit.host().open(context.componentsFolder, error))
                return failed("open " + std::to_string(round + 1) + ": " + error.message);
            opens.push_back(millisecondsSince(start));
            continue;
        }
        if (!unit.open(context.componentsFolder, layout, error))
            return failed("warm open " + std::to_string(round + 1 - rounds) + ": " + error.message);
        std::string problem;
        if (!rendersCleanly(unit, random, 512, problem))
            return failed("warm open " + std::to_string(round + 1 - rounds) + ": " + problem);
    }
    {
        UnitHost host;
        if (!host.open(context.componentsFolder, error)) return failed(error.message);
        start = Clock::now();
        // Initialisation is timed on a fresh instance at 48 kHz, stereo in and out, no key and
        // 4096 maximum frames; only prepare falls inside the timing.
        if (!host.prepare(48000.0, 2, 2, 0, 4096, error)) return failed(error.message);
        initialise = millisecondsSince(start);
    }
    {
        PanelSession session;
        PanelRequest request;
        request.componentsFolder = context.componentsFolder;
        if (!session.open(request, error)) return failed(error.message);
        start = Clock::now();
        // The editor view is made without a window and released at once; only createView is timed.
        NSView* view = session.createView(0, error);
        if (view == nullptr) return failed("headless editor: " + error.message);
        editor = millisecondsSince(start);
        view->release();
    }
    // With 100 cold times, index 50 is the upper of the two middle values. opens is never empty
    // here, since any failed round returns first.
    std::sort(opens.begin(), opens.end());
    return passed(std::to_string(rounds) + " cold and " + std::to_string(rounds) + " warm; first open " +
                  millisecondsText(firstOpen) + ", open " + millisecondsText(opens[opens.size() / 2]) +
                  " (median), initialise " + millisecondsText(initialise) + ", editor open headless " +
                  millisecondsText(editor));
}

CheckOutcome checkParameters(const ValidationContext& context) {
    ToolError error;
    ValidationUnit unit;
    if (!unit.open(context.componentsFolder, UnitLayout{}, error)) return failed(error.message);
    UnitHost& host = unit.host();
    size_t checkedValues = 0;
    for (size_t position : unit.writableParameters()) {
        const ParameterDescription& p = unit.parameters()[position];
        const std::string label = parameterLabel(p);
        // Each writable parameter must have a name and finite limits with min <= default <= max. A
        // stepped parameter must also have exactly one value string per step.
        if (p.name.empty()) return failed("parameter " + std::to_string(p.id) + " has no name");
        if (!std::isfinite(p.minValue) || !std::isfinite(p.maxValue) || !std::isfinite(p.defaultValue) ||
            !(p.minValue <= p.defaultValue && p.defaultValue <= p.maxValue))
            return failed(label + ": min " + valueText(p.minValue) + ", default " +
                          valueText(p.defaultValue) + ", max " + valueText(p.maxValue) + " out of order");
        if (p.steps >= 2 && p.valueTexts.size() != p.steps)
            return failed(label + ": " + std::to_string(p.valueTexts.size()) + " value strings for " +
                          std::to_string(p.steps) + " steps");
        // One step: a switch position, or for a continuous control a hundredth of its range.
        const float step = p.steps >= 2 ? 1.0f : (p.maxValue - p.minValue) / 100.0f;
        // Values tried are min, default and max, then every step from min upward for a stepped
        // parameter, or else the nine tenths from 10% to 90% of the range; a 0 to 10 control adds
        // 1, 2, ... 9.
        std::vector<float> values = {p.minValue, p.defaultValue, p.maxValue};
        if (p.steps >= 2)
            for (uint32_t s = 0; s < p.steps; ++s)
                values.push_back(p.minValue + static_cast<float>(s));
        else
            for (int k = 1; k < 10; ++k)
                values.push_back(p.minValue + (p.maxValue - p.minValue) * static_cast<float>(k) / 10.0f);
        for (float value : values) {
            ++checkedValues;
            if (!host.setParameterValue(p.id, value, error)) return failed(label + ": " + error.message);
            const float read = host.parameterValue(p.id);
            // Stepped values must read back exactly; continuous ones within 1e-6.
            if (std::fabs(read - value) > (p.steps >= 2 ? 0.0f : 1e-6f))
                return failed(label + ": set " + valueText(value) + ", read back " + valueText(read));
            const std::string text = host.displayText(p.id, value);
            if (text.empty()) return failed(label + ": no text for " + valueText(value));
            const std::optional<float> parsed = host.parseText(p.id, text);
            // The text must parse back to within one step; the negated comparison also fails when
            // the parsed value is NaN.
            if (!parsed || !(std::fabs(*parsed - value) <= step))
                return failed(label + ": " + valueText(value) + " -> '" + text + "' -> " +
                              (parsed ? valueText(*parsed) : std::string("nothing")) +
                              ", more than one step away");
            // The shown text must equal the parameter's own value string at index value - min;
            // with min 0, value 2 is compared with valueTexts[2].
            if (p.steps >= 2 && text != p.valueTexts[static_cast<size_t>(value - p.minValue)])
                return failed(label + ": step " + valueText(value) + " shows '" + text +
                              "', its value string is '" +
                              p.valueTexts[static_cast<size_t>(value - p.minValue)] + "'");
        }
    }
    return passed(std::to_string(unit.writableParameters().size()) + " parameters, " +
                  std::to_string(checkedValues) + " values set, read back and turned to text and back");
}

CheckOutcome checkFormatChanges(const ValidationContext& context) {
    ToolError error;
    std::mt19937_64 random = checkRandom(context, "formats");
    struct Change {
        double rate;
        uint32_t maxFrames;
    };
    // Each pair is a rate and the maximum frames to switch to; 1156 frames is not a power of two,
    // so such a block size gets rendered too.
    const Change changes[] = {{44100, 512}, {96000, 4096}, {22050, 64}, {192000, 1156}, {48000, 8192}};
    size_t refusedWhileInitialised = 0;
    // The first pass uninitialises before each change and fails on any refusal. The second changes
    // while initialised, where a refusal only adds to refusedWhileInitialised. Both passes render
    // with whatever the unit then reports.
    for (const bool uninitialiseFirst : {true, false}) {
        ValidationUnit unit;
        UnitLayout layout;
        if (!unit.open(context.componentsFolder, layout, error)) return failed(error.message);
        for (const Change& change : changes) {
            const std::string what = std::to_string(static_cast<int>(change.rate)) + " Hz and " +
                                     std::to_string(change.maxFrames) + " frames" +
                                     (uninitialiseFirst ? " after uninitialising" : " while initialised");
            if (uninitialiseFirst) unit.host().uninitialize();
            AudioStreamBasicDescription format{};
            UInt32 size = sizeof format;
            // The current output format is read and only its rate changed, so channels and sample
            // layout stay as the unit had them; that one format is set on input and output of
            // element 0.
            AudioUnitGetProperty(unit.host().unit(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output,
                                 0, &format, &size);
            format.mSampleRate = change.rate;
            const OSStatus formatStatus[] = {
                AudioUnitSetProperty(unit.host().unit(), kAudioUnitProperty_StreamFormat,
                                     kAudioUnitScope_Input, 0, &format, sizeof format),
                AudioUnitSetProperty(unit.host().unit(), kAudioUnitProperty_StreamFormat,
                                     kAudioUnitScope_Output, 0, &format, sizeof format)};
            UInt32 frames = change.maxFrames;
            const OSStatus framesStatus =
                AudioUnitSetProperty(unit.host().unit(), kAudioUnitProperty_MaximumFramesPerSlice,
                                     kAudioUnitScope_Global, 0, &frames, sizeof frames);
            const bool accepted =
                formatStatus[0] == noErr && formatStatus[1] == noErr && framesStatus == noErr;
            if (uninitialiseFirst && !accepted)
                return failed(what + ": refused (" + UnitHost::statusText(formatStatus[0]) + ", " +
                              UnitHost::statusText(formatStatus[1]) + ", " +
                              UnitHost::statusText(framesStatus) + ")");
            if (!accepted) ++refusedWhileInitialised;
            // Only the first pass has to initialise again; the second never left the initialised
            // state.
            if (uninitialiseFirst) {
                const OSStatus status = unit.host().initialize();
                if (status != noErr)
                    return failed(what + ": initialising failed with " + UnitHost::statusText(status));
            }
            // Whatever the unit accepted, it renders with what it reports.
            Float64 rate = 0;
            size = sizeof rate;
            AudioUnitGetProperty(unit.host().unit(), kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0,
                                 &rate, &size);
            UInt32 reported = 0;
            size = sizeof reported;
            AudioUnitGetProperty(unit.host().unit(), kAudioUnitProperty_MaximumFramesPerSlice,
                                 kAudioUnitScope_Global, 0, &reported, &size);
            // An accepted change must read back exactly; after a refused one the unit renders with
            // whatever it reports.
            if (accepted && (rate != change.rate || reported != change.maxFrames))
                return failed(what + ": accepted but reports " + std::to_string(static_cast<int>(rate)) +
                              " Hz and " + std::to_string(reported) + " frames");
            UnitLayout now = layout;
            now.sampleRate = rate;
            now.maxFrames = reported;
            // Three blocks of two channels at the reported maximum frames. assumeLayout makes the
            // render use the reported rate and frames instead of the opening layout.
            const Signal input = noiseSignal(2, 3 * reported, 0.5f, random);
            Signal output;
            unit.assumeLayout(now);
            if (!unit.renderAll(
                    input, nullptr, output, [&] { return reported; }, error))
                return failed(what + ": " + error.message);
            const SampleCensus census = takeCensus(output);
            if (census.nonFinite > 0 || census.subnormal > 0)
                return failed(what + ": non-finite or subnormal output");
        }
    }
    return passed(std::to_string(std::size(changes)) + " changes of rate and maximum frames with and " +
                  "without uninitialising, each rendered (" + std::to_string(refusedWhileInitialised) +
                  " refused while initialised)");
}

CheckOutcome checkChannelConfigurations(const ValidationContext& context) {
    ToolError error;
    std::mt19937_64 random = checkRandom(context, "channels");
    // Layouts expected to be accepted. Each is opened with and without a key whose channel count
    // equals the inputs, six opens in all, and 4096 frames are rendered with 512 maximum frames.
    const std::pair<uint32_t, uint32_t> accepted[] = {{1, 1}, {1, 2}, {2, 2}};
    for (const auto& [inputs, outputs] : accepted) {
        for (const bool key : {false, true}) {
            const std::string what = std::to_string(inputs) + "->" + std::to_string(outputs) +
                                     (key ? " with the key" : " without the key");
            ValidationUnit unit;
            UnitLayout layout;
            layout.inputs = inputs;
            layout.outputs = outputs;
            layout.keyChannels = key ? inputs : 0;
            layout.maxFrames = 512;
            if (!unit.open(context.componentsFolder, layout, error))
                return failed(what + ": " + error.message);
            std::string problem;
            if (!rendersCleanly(unit, random, 4096, problem)) return failed(what + ": " + problem);
        }
    }
    // A layout the unit does not take must be refused, not rendered wrongly.
    ValidationUnit unit;
    UnitLayout refused;
    refused.inputs = 2;
    refused.outputs = 1;
    // Opening 2->1 must fail; the error from that failed open is quoted in the passing text.
    if (unit.open(context.componentsFolder, refused, error))
        return failed("2->1 was accepted; the unit takes only 1->1, 1->2 and 2->2");
    return passed("1->1, 1->2, 2->2 with and without the key rendered; 2->1 refused (" + error.message + ")");
}

} // namespace velmoranmc
