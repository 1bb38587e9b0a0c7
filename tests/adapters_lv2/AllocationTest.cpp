/*
 * Counts heap allocations and calls that can wait made while the LV2 plug-in runs, using
 * RenderThreadCounters started and stopped around a single call. The first test shows that the
 * counting reaches into the plug-in binary by seeing allocations during a state save. The second
 * drives forty blocks per variant with changing controls, MIDI, an empty object, time:Position
 * objects and varying block lengths, and requires a total of zero of each. Events are built and
 * loaded into the atom port before counting starts, so only runPlugin falls inside the counted
 * span.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "LilvHost.h"
#include "lv2/atom/atom.h"
#include "lv2/time/time.h"
#include "tools/rendercounters/RenderThreadCounters.h"

// The plug-in binary that lilv opens binds to this executable's counting functions: run() is shown
// to allocate nothing and never wait.

using LV2Identity::Variant;

namespace {

// A time:Position object event: speed, tempo, bar, bar beat, metre.
std::vector<uint8_t> positionBody(float speed, float tempo, int64_t bar, float barBeat, float beatsPerBar) {
    // Writes an LV2_Atom_Object_Body byte by byte: the id and otype head, then one property body
    // per field, each followed by its value padded to the 8-byte alignment atoms use.
    UridMap& urids = LilvHost::get().urids();
    std::vector<uint8_t> body;
    const auto append = [&body](const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        body.insert(body.end(), bytes, bytes + size);
        // For example, a 4-byte float value gets four zero bytes after it, while an 8-byte long
        // gets none.
        while (body.size() % 8 != 0)
            body.push_back(0);
    };
    // Object id 0, with otype time:Position.
    const LV2_Atom_Object_Body head{0, urids.map(LV2_TIME__Position)};
    body.insert(body.end(), reinterpret_cast<const uint8_t*>(&head),
                reinterpret_cast<const uint8_t*>(&head + 1));
    const auto property = [&](const char* key, LV2_URID type, const void* value, uint32_t size) {
        // Key, context 0, then the value's atom header with its size and type.
        LV2_Atom_Property_Body p{urids.map(key), 0, {size, type}};
        body.insert(body.end(), reinterpret_cast<const uint8_t*>(&p),
                    reinterpret_cast<const uint8_t*>(&p + 1));
        append(value, size);
    };
    const LV2_URID floatType = urids.map(LV2_ATOM__Float);
    property(LV2_TIME__speed, floatType, &speed, sizeof speed);
    property(LV2_TIME__beatsPerMinute, floatType, &tempo, sizeof tempo);
    property(LV2_TIME__bar, urids.map(LV2_ATOM__Long), &bar, sizeof bar);
    property(LV2_TIME__barBeat, floatType, &barBeat, sizeof barBeat);
    property(LV2_TIME__beatsPerBar, floatType, &beatsPerBar, sizeof beatsPerBar);
    const float unit = 4.0f;
    property(LV2_TIME__beatUnit, floatType, &unit, sizeof unit);
    return body;
}

} // namespace

TEST(LV2Allocation, TheCountSeesThePluginBinary) {
    LV2Instance instance(Variant::Stereo);
    RenderThreadCounters::start();
    // saveChunk is expected to allocate, so a nonzero count shows that allocations made inside the
    // plug-in are seen.
    const std::vector<uint8_t> chunk = instance.saveChunk();
    const RenderThreadCounters::Counts counts = RenderThreadCounters::stop();
    ASSERT_FALSE(chunk.empty());
    EXPECT_GT(counts.allocations, 0);
}

// Blocks with changing controls (the bank among them), controller messages, transport and tempo,
// and a zero-length call: not one allocation and not one call that can wait.
TEST(LV2Allocation, RunAllocatesNothingAndNeverWaits) {
    for (const Variant variant : {Variant::Stereo, Variant::Mono}) {
        SCOPED_TRACE(LV2Identity::variantName(variant));
        LV2Instance instance(variant, 512);
        UridMap& urids = LilvHost::get().urids();
        RenderThreadCounters::Counts total;
        for (int block = 0; block < 40; ++block) {
            // Controls change every block: for example, the bank is (block / 8) % 4, so block 17
            // selects bank 2, and optical_threshold_2 is NaN each time.
            instance.control("mix_pct") = static_cast<float>(block % 10) * 10.0f;
            instance.control("discrete_ratio_1") = static_cast<float>(block % 6);
            instance.control("bank") = static_cast<float>((block / 8) % 4);
            instance.control("optical_threshold_2") = std::nanf("");
            SequenceBuilder events;
            events.midi(0, {0xB0, 7, static_cast<uint8_t>(block * 3 % 128)}).midi(5, {0x90, 60, 90});
            // An object event whose stated body size is zero.
            events.raw(7, urids.map(LV2_ATOM__Object), 0, {});
            const std::vector<uint8_t> position =
                positionBody(block % 5 == 0 ? 0.0f : 1.0f, 100.0f + static_cast<float>(block), block / 4,
                             static_cast<float>(block % 4), block < 20 ? 4.0f : 3.0f);
            events.raw(9, urids.map(LV2_ATOM__Object), static_cast<uint32_t>(position.size()), position);
            instance.setEvents(events.build());
            // Block 17 runs zero frames, multiples of 3 run 512, and the rest run 200: block 6
            // runs 512, block 7 runs 200.
            const auto frames = static_cast<uint32_t>(block == 17 ? 0 : (block % 3 == 0 ? 512 : 200));
            // The events are copied into the atom buffer here, before start(), so the copy is not
            // counted.
            instance.loadEvents();
            RenderThreadCounters::start();
            instance.runPlugin(frames);
            const RenderThreadCounters::Counts counts = RenderThreadCounters::stop();
            total.allocations += counts.allocations;
            total.waits += counts.waits;
        }
        EXPECT_EQ(total.allocations, 0);
        EXPECT_EQ(total.waits, 0);
    }
}
