/*
 * Two checks of the component's saved state and its MIDI handling, each opening its own
 * ValidationUnit instances and returning one CheckOutcome. stateBytes and restoreBytes convert
 * between the host's class info and XML property-list bytes, so states can be compared as byte
 * strings. The state check runs save, restore, save rounds, then restores the last state into a
 * fresh instance and compares rendered bits, then moves each factory preset from one instance to
 * another. The MIDI check sends controller messages, random short messages and sysex before each
 * rendered block, then checks the output samples and the parameter values.
 */
#include <cstring>

#include "sdk/audiounit/MusicDevice.h"
#include "sdk/corefoundation/CoreFoundation.h"
#include "tools/velmoranmc/ValidationCheck.h"
#include "tools/velmoranmc/ValidationUnit.h"

namespace velmoranmc {
namespace {

// The unit's state as the bytes of an XML property list, as a host stores it.
bool stateBytes(UnitHost& host, std::string& out, ToolError& error) {
    // The copied state is released right after serialising, whether or not the conversion
    // succeeds.
    CFPropertyListRef state = nullptr;
    if (!host.copyClassInfo(state, error)) return false;
    // XML format gives a byte form that std::string equality can compare; a null result means the
    // conversion failed.
    CFDataRef data = CFPropertyListCreateData(nullptr, state, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    CFRelease(state);
    if (data == nullptr) return error.set(kExitFailure, "the unit's state is not a valid property list");
    // The bytes are copied into `out` before the data object is released, so `out` stays valid
    // afterwards.
    out.assign(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
               static_cast<size_t>(CFDataGetLength(data)));
    CFRelease(data);
    return true;
}

// The inverse of stateBytes: parses the bytes as an immutable property list (options 0),
// discarding the detected format and parse error, and hands it to the host.
bool restoreBytes(UnitHost& host, const std::string& bytes, ToolError& error) {
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                  static_cast<CFIndex>(bytes.size()));
    // Text that does not parse as a property list yields null and is reported as a failure instead
    // of being passed to the host.
    CFPropertyListRef state = CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr);
    CFRelease(data);
    if (state == nullptr)
        return error.set(kExitFailure, "the saved state does not read back as a property list");
    // The result is kept so that the state is released whether or not the host accepted it.
    const bool restored = host.restoreClassInfo(state, "the saved state", error);
    CFRelease(state);
    return restored;
}

// Current values of the non-meter parameters in declaration order, so two instances of the same
// component give vectors that compare element by element.
std::vector<float> parameterValues(ValidationUnit& unit) {
    std::vector<float> values;
    for (const ParameterDescription& parameter : unit.parameters())
        if (!parameter.meter) values.push_back(unit.host().parameterValue(parameter.id));
    return values;
}

} // namespace

CheckOutcome checkStateRoundTrips(const ValidationContext& context) {
    // Seeded with the key "state", so the randomised parameters and the noise below can be
    // reproduced from the context's seed.
    std::mt19937_64 random = checkRandom(context, "state");
    ToolError error;
    ValidationUnit unit;
    if (!unit.open(context.componentsFolder, UnitLayout{}, error)) return failed(error.message);
    const int rounds = 1000;
    std::string saved, again;
    // Each round randomises, saves to `saved`, restores `saved` into the same instance and saves
    // again to `again`. After the loop, `saved` holds the last round's state, which is used below.
    for (int round = 0; round < rounds; ++round) {
        unit.randomiseParameters(random);
        if (!stateBytes(unit.host(), saved, error) || !restoreBytes(unit.host(), saved, error) ||
            !stateBytes(unit.host(), again, error))
            return failed("round " + std::to_string(round + 1) + ": " + error.message);
        if (saved != again)
            return failed("round " + std::to_string(round + 1) +
                          ": the state saved after restoring differs from "
                          "the one restored");
    }

    // The last state in a fresh instance renders what the instance that saved it renders from rest.
    ValidationUnit fresh;
    // A second instance with the same default layout receives the last saved state.
    if (!fresh.open(context.componentsFolder, UnitLayout{}, error) ||
        !restoreBytes(fresh.host(), saved, error))
        return failed("fresh instance: " + error.message);
    // Resets the original instance so that both instances start rendering from rest.
    AudioUnitReset(unit.host().unit(), kAudioUnitScope_Global, 0);
    // 48000 frames of stereo noise with peak 0.5, which is one second at the default 48 kHz
    // layout, drawn from the same generator after the rounds' draws.
    const Signal input = noiseSignal(2, 48000, 0.5f, random);
    Signal original, restored;
    // Both instances render the same input in 512-frame blocks, so block boundaries are the same
    // for both.
    if (!unit.renderAll(
            input, nullptr, original, [] { return 512u; }, error) ||
        !fresh.renderAll(
            input, nullptr, restored, [] { return 512u; }, error))
        return failed(error.message);
    size_t at = 0;
    // Bit-exact comparison: even a one-ulp difference fails, and `at` gives the earliest differing
    // frame over all channels.
    if (!sameBits(original, restored, at))
        return failed("a fresh instance restored from the state renders differently from frame " +
                      std::to_string(at));

    // Each factory preset, saved and restored elsewhere, is that preset.
    std::vector<FactoryPreset> presets;
    // An empty preset list skips the loop, and the pass message then reports 0 presets.
    if (!unit.host().factoryPresets(presets, error)) return failed(error.message);
    for (const FactoryPreset& preset : presets) {
        // Two new instances for each preset, so nothing carries over from the previous preset or
        // from the rounds; `saved` and `again` are overwritten.
        ValidationUnit loader, receiver;
        if (!loader.open(context.componentsFolder, UnitLayout{}, error) ||
            !receiver.open(context.componentsFolder, UnitLayout{}, error) ||
            !loader.host().selectFactoryPreset(preset, error) || !stateBytes(loader.host(), saved, error) ||
            !restoreBytes(receiver.host(), saved, error) || !stateBytes(receiver.host(), again, error))
            return failed("preset '" + preset.name + "': " + error.message);
        // Each preset must pass three tests: the receiver's parameter values match the loader's,
        // saving again gives the same bytes, and the receiver reports the preset's name.
        if (parameterValues(loader) != parameterValues(receiver))
            return failed("preset '" + preset.name + "': restored parameters differ from the preset's");
        if (saved != again) return failed("preset '" + preset.name + "': saved again, the state differs");
        if (receiver.host().presentPresetName() != preset.name)
            return failed("preset '" + preset.name + "': restored as '" +
                          receiver.host().presentPresetName() + "'");
    }
    return passed(std::to_string(rounds) +
                  " save, restore, save rounds byte-identical; a fresh instance renders the "
                  "same bits; " +
                  std::to_string(presets.size()) + " factory presets saved and restored unchanged");
}

CheckOutcome checkMidi(const ValidationContext& context) {
    // Seeded with the key "midi", so its draws do not depend on the state check.
    std::mt19937_64 random = checkRandom(context, "midi");
    ToolError error;
    ValidationUnit unit;
    UnitLayout layout;
    // The 256-frame maximum matches the 256-frame block size below, so every block is exactly 256
    // frames, the input is 400 blocks long and `position / 256` is the block index.
    layout.maxFrames = 256;
    if (!unit.open(context.componentsFolder, layout, error)) return failed(error.message);
    AudioUnit au = unit.host().unit();
    // Parameter values before any MIDI is sent, compared after rendering.
    const std::vector<float> before = parameterValues(unit);
    const Signal input = noiseSignal(2, 256 * 400, 0.5f, random);
    // `byte` gives raw bytes, `offset` gives sample offsets within a 256-frame block, and `length`
    // gives sysex sizes of 0 to 600 bytes.
    std::uniform_int_distribution<uint32_t> byte(0, 255), offset(0, 255), length(0, 600);
    // 70000 bytes, which is sent whole in every 50th junk block.
    std::vector<UInt8> sysex(70000);
    size_t events = 0;
    Signal output;
    const bool rendered = unit.renderAll(
        input, nullptr, output, [] { return 256u; }, error,
        [&](size_t position) {
            // Blocks 0 to 15 each send all 128 controllers on channel `block`, 16 × 128 = 2048
            // events in all; blocks 16 to 399 send junk.
            const size_t block = position / 256;
            // Every controller on every channel, then junk of every kind.
            if (block < 16) {
                for (UInt32 controller = 0; controller < 128; ++controller, ++events)
                    MusicDeviceMIDIEvent(au, 0xB0 | static_cast<UInt32>(block), controller,
                                         byte(random) & 0x7F, offset(random));
                return;
            }
            for (int k = 0; k < 32; ++k, ++events)
                MusicDeviceMIDIEvent(au, byte(random) | (k % 4 == 0 ? 0x100u * byte(random) : 0u),
                                     byte(random), byte(random), k % 8 == 0 ? 0xFFFFFFFFu : offset(random));
            for (auto& b : sysex)
                b = static_cast<UInt8>(byte(random));
            // Blocks 50, 100, …, 350 (seven blocks) send the whole 70000-byte buffer; the other
            // junk blocks send 0 to 600 random bytes.
            const UInt32 size = block % 50 == 0 ? static_cast<UInt32>(sysex.size()) : length(random);
            MusicDeviceSysEx(au, sysex.data(), size);
            // An empty sysex with a null pointer follows each sized one.
            MusicDeviceSysEx(au, nullptr, 0);
            // Each junk block adds 32 + 2 = 34 events, so the count ends at 2048 + 384 × 34 =
            // 15104.
            events += 2;
        });
    if (!rendered) return failed(error.message);
    // Census over every frame and channel; subnormals fail the check just as NaN and infinities
    // do.
    const SampleCensus census = takeCensus(output);
    if (census.nonFinite > 0 || census.subnormal > 0)
        return failed("non-finite or subnormal output after MIDI");
    if (parameterValues(unit) != before)
        return failed("MIDI moved a parameter, yet no controller is mapped until one is learnt");
    return passed(
        std::to_string(events) +
        " events (every controller on all 16 channels, junk, sysex up to 70000 bytes) while rendering: "
        "no crash, no parameter moved; learning is offered only by the panel and the product keeps no "
        "controller map in its state, so there is no learnt mapping to restore");
}

} // namespace velmoranmc
