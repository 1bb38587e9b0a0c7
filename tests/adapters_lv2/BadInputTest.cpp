/*
 * Feeds the LV2 plug-in bad control values and malformed event streams. For controls, two fresh
 * instances per case, one given the bad value and one the clamped value, must render identical
 * audio and save identical chunks. The event tests start from learntInstance, whose restored state
 * maps controller 20 to Mix, so a good controller message after the garbage must change the saved
 * chunk. For sequences whose stated sizes do not fit, the chunk must stay as it was, while the
 * same message in a well-formed sequence changes it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LilvHost.h"
#include "Reference.h"
#include "common/TestSignal.h"
#include "lv2/atom/atom.h"
#include "lv2/midi/midi.h"

using LV2Identity::Variant;

// A control port out of its range or NaN acts as the value the effect clamps it to.
TEST(LV2BadInput, ControlValuesAreClampedAsTheEffectClamps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* symbol;
        float given;
        float meant;
    };
    // mix_pct is continuous (0 to 100 %); discrete_ratio_1 has steps 0 to 5.
    const Case cases[] = {
        {"mix_pct", nan, 0.0f},
        {"mix_pct", -3.0f, 0.0f},
        {"mix_pct", 750.0f, 100.0f},
        {"mix_pct", inf, 100.0f},
        {"vu_reference_level_db", -400.0f, -120.0f},
        {"sidechain_hp_freq_hz", 5.0f, 20.0f},
        {"discrete_ratio_1", nan, 0.0f},
        {"discrete_ratio_1", -1.0f, 0.0f},
        {"discrete_ratio_1", 99.0f, 5.0f},
        {"discrete_ratio_1", 2.4f, 2.0f},
        {"discrete_ratio_1", 2.6f, 3.0f},
    };
    // 4096 frames at 0.9 amplitude, rendered in 256-frame blocks, so each case runs 16 blocks.
    const Channels main = {testSignal(4096, 0, 0.9f), testSignal(4096, 1, 0.9f)};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + std::to_string(c.given));
        // Fresh instances for each case, so no value from an earlier case lingers.
        LV2Instance bad(Variant::Stereo);
        LV2Instance good(Variant::Stereo);
        bad.control(c.symbol) = c.given;
        good.control(c.symbol) = c.meant;
        const Channels out = bad.render(main, {}, {256});
        EXPECT_EQ(out, good.render(main, {}, {256}));
        // Comparing the chunks shows that the stored parameter matches the clamped one, not only
        // the sound.
        EXPECT_EQ(bad.saveChunk(), good.saveChunk());
    }
}

namespace {

constexpr uint8_t kLearntController = 20;

// An instance whose effect learnt controller 20 for Mix (from a restored state).
std::unique_ptr<LV2Instance> learntInstance() {
    auto instance = std::make_unique<LV2Instance>(Variant::Stereo, 512);
    const RichState state = richState();
    LilvHost& host = LilvHost::get();
    UridMap& urids = host.urids();
    LV2Instance::StateValues values;
    // The effect's chunk goes under the state key as atom:Chunk, and the MIDI map text goes under
    // its own key.
    values[urids.map(host.stateKey().c_str())] = {urids.map(LV2_ATOM__Chunk), state.chunk};
    std::vector<uint8_t> text(state.map.begin(), state.map.end());
    // A string atom value carries its terminating zero byte, so one is appended.
    text.push_back(0);
    values[urids.map(host.midiMapKey().c_str())] = {urids.map(LV2_ATOM__String), text};
    // 0 is LV2_STATE_SUCCESS.
    EXPECT_EQ(instance->restoreValues(values), 0);
    // A 64-frame run after the restore, so each test starts from an instance that has already run
    // once.
    instance->runOnce(64);
    return instance;
}

} // namespace

// Malformed atoms, unknown types and MIDI the effect does not take are skipped; a good controller
// message after them still reaches the effect.
TEST(LV2BadInput, MalformedEventsAreSkipped) {
    const auto cc = static_cast<uint8_t>(0xB0);
    const uint8_t number = kLearntController;
    UridMap& urids = LilvHost::get().urids();
    const LV2_URID midiType = urids.map(LV2_MIDI__MidiEvent);
    const LV2_URID objectType = urids.map(LV2_ATOM__Object);
    struct Case {
        const char* name;
        SequenceBuilder garbage;
    };
    std::vector<Case> cases;
    // Each garbage builder gets the good message appended at frame 10 in the loop below.
    cases.push_back({"empty MIDI", SequenceBuilder().midi(0, {})});
    cases.push_back({"short controller message", SequenceBuilder().midi(0, {cc, number})});
    cases.push_back({"data byte with the top bit", SequenceBuilder().midi(0, {cc, 0x80, 0x7F})});
    cases.push_back({"running status", SequenceBuilder().midi(0, {number, 0x10})});
    cases.push_back({"system exclusive", SequenceBuilder().midi(0, {0xF0, 0x01, 0x02, 0xF7})});
    cases.push_back(
        {"unknown type", SequenceBuilder().raw(0, urids.map("urn:vmc:unknown"), 3, {cc, number, 5})});
    cases.push_back({"object too short", SequenceBuilder().raw(0, objectType, 4, {1, 2, 3, 4})});
    cases.push_back(
        {"time position with a bad property",
         SequenceBuilder().raw(0, objectType, 16,
                               {0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})});
    cases.push_back({"frame time far beyond the block", SequenceBuilder().midi(1 << 30, {0x90, 60, 100})});
    cases.push_back({"negative frame time", SequenceBuilder().midi(-5, {0x90, 60, 100})});
    (void)midiType;

    const Channels main = {testSignal(512, 0), testSignal(512, 1)};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LV2Instance> learnt = learntInstance();
        LV2Instance& instance = *learnt;
        const std::vector<uint8_t> before = instance.saveChunk();
        // midi() appends to this case's builder, so the good controller message follows the
        // garbage inside the same sequence.
        instance.setEvents(c.garbage.midi(10, {cc, number, 64}).build());
        instance.runOnce(64);
        // A changed chunk shows the good message after the garbage reached the effect.
        EXPECT_NE(instance.saveChunk(), before) << "the good message after the garbage reached the effect";
        const Channels out = instance.render(main, {}, {128});
        // After the garbage, rendered output must still be finite in every sample.
        for (const auto& channel : out)
            for (const float x : channel)
                ASSERT_TRUE(std::isfinite(x));
    }

    // Sizes that do not add up: the events that do not fit are never read.
    struct SizeCase {
        const char* name;
        std::vector<uint8_t> sequence;
    };
    SequenceBuilder one;
    one.midi(0, {cc, number, 64});
    const std::vector<uint8_t> whole = one.build();
    // The first states a size that covers the 8-byte sequence body plus only 8 more bytes, too
    // short for the event's header and data; the second, 4 bytes, is shorter than the body itself;
    // the third has an event claiming 4000 bytes.
    const SizeCase sizes[] = {
        {"sequence stated shorter than its event",
         one.build(static_cast<int64_t>(sizeof(LV2_Atom_Sequence_Body) + 8))},
        {"sequence stated shorter than its body", one.build(4)},
        {"event body stated longer than the sequence",
         SequenceBuilder().raw(0, midiType, 4000, {cc, number, 64}).build()},
    };
    for (const SizeCase& c : sizes) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LV2Instance> learnt = learntInstance();
        LV2Instance& instance = *learnt;
        const std::vector<uint8_t> before = instance.saveChunk();
        instance.setEvents(c.sequence);
        instance.runOnce(64);
        // An unchanged chunk shows the message lying beyond the stated size was not read.
        EXPECT_EQ(instance.saveChunk(), before);
    }
    // Control case: the same single message, built with its true size, on a fresh learnt instance.
    std::unique_ptr<LV2Instance> control = learntInstance();
    const std::vector<uint8_t> before = control->saveChunk();
    control->setEvents(whole);
    control->runOnce(64);
    EXPECT_NE(control->saveChunk(), before) << "the same message, well formed, is taken";
}
