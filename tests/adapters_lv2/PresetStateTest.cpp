#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "LilvHost.h"
#include "Reference.h"
#include "common/TestSignal.h"
#include "framework/runner/TQHostValue.h"
#include "lv2/atom/atom.h"
#include "lv2/presets/presets.h"
#include "lv2/state/state.h"

using LV2Identity::Variant;

namespace {

struct PortValues {
    std::map<std::string, float> values;
    static void set(const char* symbol, void* self, const void* value, uint32_t size, uint32_t) {
        if (size == sizeof(float))
            std::memcpy(&static_cast<PortValues*>(self)->values[symbol], value, sizeof(float));
    }
};

std::vector<std::string> controlSymbols(LV2Instance& instance, int32_t parameters) {
    std::vector<std::string> symbols;
    for (int32_t i = 0; i < parameters; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(
            instance.plugin(), static_cast<uint32_t>(3 * instance.channels() + i));
        symbols.emplace_back(lilv_node_as_string(lilv_port_get_symbol(instance.plugin(), port)));
    }
    return symbols;
}

} // namespace

// Each LV2 preset sets the ports to the factory preset's values and gives the effect the factory
// preset's state.
TEST(LV2Presets, ApplyTheFactoryPresets) {
    LilvHost& host = LilvHost::get();
    ReferenceEffect reference;
    const int32_t parameters = reference->getNumParameters();
    std::map<std::string, int32_t> factory;
    for (int32_t p = 0; p < reference->getNumFactoryPresets(); ++p) {
        std::string name;
        reference.factoryPreset(p, name);
        factory[name] = p;
    }

    for (const Variant variant : {Variant::Stereo, Variant::Mono}) {
        SCOPED_TRACE(LV2Identity::variantName(variant));
        LilvNodes* presets = lilv_plugin_get_related(host.plugin(variant), host.node(LV2_PRESETS__Preset));
        ASSERT_EQ(lilv_nodes_size(presets), static_cast<unsigned>(factory.size()));
        std::set<std::string> seen;
        LILV_FOREACH(nodes, i, presets) {
            const LilvNode* preset = lilv_nodes_get(presets, i);
            lilv_world_load_resource(host.world(), preset);
            LilvState* state = lilv_state_new_from_world(host.world(), host.urids().mapFeature(), preset);
            ASSERT_NE(state, nullptr);
            const std::string label = lilv_state_get_label(state);
            SCOPED_TRACE(label);
            ASSERT_EQ(factory.count(label), 1u);
            seen.insert(label);

            std::string name;
            const std::vector<uint8_t> chunk = reference.factoryPreset(factory[label], name);
            ASSERT_GT(reference->loadState(chunk.data(), static_cast<int32_t>(chunk.size())), 0);
            LV2Instance instance(variant);
            const std::vector<std::string> symbols = controlSymbols(instance, parameters);
            PortValues ports;
            lilv_state_emit_port_values(state, PortValues::set, &ports);
            for (int32_t p = 0; p < parameters; ++p)
                EXPECT_EQ(ports.values[symbols[static_cast<size_t>(p)]],
                          TQHostValue::fromNormalised(*reference, p, reference->getParameter(p)))
                    << symbols[static_cast<size_t>(p)];

            instance.restoreState(state);
            instance.runOnce(64);
            EXPECT_EQ(instance.saveChunk(), reference.chunk());
            lilv_state_free(state);
        }
        EXPECT_EQ(seen.size(), factory.size());
        lilv_nodes_free(presets);
    }
}

// A session saved by a host (through lilv and its text form) and restored into a fresh instance
// renders the same bits as the instance it was saved from, set up afresh.
TEST(LV2State, SavedAndRestoredThroughLilvRendersTheSame) {
    LilvHost& host = LilvHost::get();
    const Channels main = {testSignal(20000, 0, 0.9f), testSignal(20000, 1, 0.9f)};
    const auto configure = [](LV2Instance& instance) {
        instance.control("mix") = 0.75f;
        instance.control("discrete_ratio_1") = 3.0f;
        instance.control("discrete_threshold_1") = 5.0f;
        instance.control("optical_gain_2") = 9.0f;
    };
    LV2Instance original(Variant::Stereo);
    configure(original);
    original.render(main, {}, {512});
    LilvState* saved = original.saveState();
    ASSERT_NE(saved, nullptr);
    char* text = lilv_state_to_string(host.world(), host.urids().mapFeature(), host.urids().unmapFeature(),
                                      saved, "urn:vmc:test-session", nullptr);
    ASSERT_NE(text, nullptr);
    LilvState* loaded = lilv_state_new_from_string(host.world(), host.urids().mapFeature(), text);
    ASSERT_NE(loaded, nullptr);

    LV2Instance restored(Variant::Stereo);
    restored.restoreState(loaded);
    LV2Instance afresh(Variant::Stereo);
    configure(afresh);
    EXPECT_EQ(restored.render(main, {}, {512}), afresh.render(main, {}, {512}));
    EXPECT_EQ(restored.saveChunk(), original.saveChunk());

    lilv_free(text);
    lilv_state_free(loaded);
    lilv_state_free(saved);
}

namespace {

LV2Instance::StateValues sessionValues(const RichState& state) {
    LilvHost& host = LilvHost::get();
    UridMap& urids = host.urids();
    LV2Instance::StateValues values;
    values[urids.map(host.stateKey().c_str())] = {urids.map(LV2_ATOM__Chunk), state.chunk};
    values[urids.map(host.locksKey().c_str())] = {urids.map(LV2_ATOM__Chunk), state.locks};
    std::vector<uint8_t> text(state.map.begin(), state.map.end());
    text.push_back(0);
    values[urids.map(host.midiMapKey().c_str())] = {urids.map(LV2_ATOM__String), text};
    return values;
}

} // namespace

TEST(LV2State, BanksLocksAndControllerMapSurvive) {
    const RichState state = richState();
    ASSERT_FALSE(state.map.empty());
    const LV2Instance::StateValues session = sessionValues(state);
    LV2Instance instance(Variant::Mono);
    ASSERT_EQ(instance.restoreValues(session), LV2_STATE_SUCCESS);
    instance.runOnce(128);
    EXPECT_EQ(instance.saveValues(), session);

    // A preset carries only the chunk: locks and controller map stay.
    ReferenceEffect effect;
    std::string name;
    const std::vector<uint8_t> preset = effect.factoryPreset(4, name);
    ASSERT_EQ(
        instance.restoreChunk(preset.data(), preset.size(), LilvHost::get().urids().map(LV2_ATOM__Chunk)),
        LV2_STATE_SUCCESS);
    LV2Instance::StateValues after = instance.saveValues();
    for (const auto& [key, value] : session)
        if (key != LilvHost::get().urids().map(LilvHost::get().stateKey().c_str())) {
            EXPECT_EQ(after[key], value);
        }
}

// Whatever is refused leaves the state as it was.
TEST(LV2State, DamagedTruncatedAndForeignStatesAreRefused) {
    LilvHost& host = LilvHost::get();
    UridMap& urids = host.urids();
    const LV2_URID chunkKey = urids.map(host.stateKey().c_str());
    const LV2_URID locksKey = urids.map(host.locksKey().c_str());
    const LV2_URID mapKey = urids.map(host.midiMapKey().c_str());
    const LV2_URID chunkType = urids.map(LV2_ATOM__Chunk);
    const LV2Instance::StateValues good = sessionValues(richState());
    const std::vector<uint8_t>& chunk = good.at(chunkKey).bytes;

    const auto with = [&good](LV2_URID key, LV2Instance::StateValue value) {
        LV2Instance::StateValues values = good;
        values[key] = std::move(value);
        return values;
    };
    const auto without = [&good](LV2_URID key) {
        LV2Instance::StateValues values = good;
        values.erase(key);
        return values;
    };
    std::vector<uint8_t> wrongCount = chunk;
    wrongCount[15] ^= 0x40; // the parameter count
    std::vector<uint8_t> trailing = chunk;
    trailing.insert(trailing.end(), {1, 2, 3, 4, 5});
    std::vector<uint8_t> foreign(300);
    for (size_t i = 0; i < foreign.size(); ++i)
        foreign[i] = static_cast<uint8_t>(i * 37 + 11);
    const std::string badMap = "<Other><Identifier>Someone else</Identifier></Other>";
    std::vector<uint8_t> unterminated(badMap.begin(), badMap.end());
    std::vector<uint8_t> foreignMap = unterminated;
    foreignMap.push_back(0);

    struct Case {
        const char* name;
        LV2Instance::StateValues values;
    };
    const Case cases[] = {
        {"truncated chunk",
         with(chunkKey,
              {chunkType,
               std::vector<uint8_t>(chunk.begin(), chunk.begin() + static_cast<long>(chunk.size() / 2))})},
        {"chunk short of its last byte",
         with(chunkKey, {chunkType, std::vector<uint8_t>(chunk.begin(), chunk.end() - 1)})},
        {"damaged chunk header", with(chunkKey, {chunkType, wrongCount})},
        {"bytes beyond the chunk", with(chunkKey, {chunkType, trailing})},
        {"another plug-in's bytes", with(chunkKey, {chunkType, foreign})},
        {"chunk not a chunk", with(chunkKey, {urids.map(LV2_ATOM__String), chunk})},
        {"empty chunk", with(chunkKey, {chunkType, {}})},
        {"no chunk", without(chunkKey)},
        {"locks of another size", with(locksKey, {chunkType, {1, 0, 1}})},
        {"controller map of another product", with(mapKey, {urids.map(LV2_ATOM__String), foreignMap})},
        {"controller map without its terminator", with(mapKey, {urids.map(LV2_ATOM__String), unterminated})},
        {"controller map not a text", with(mapKey, {chunkType, foreignMap})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LV2Instance instance(Variant::Stereo);
        instance.control("mix") = 0.3f;
        instance.runOnce(64);
        const LV2Instance::StateValues before = instance.saveValues();
        EXPECT_NE(instance.restoreValues(c.values), LV2_STATE_SUCCESS);
        instance.runOnce(64);
        EXPECT_EQ(instance.saveValues(), before);
    }
}
