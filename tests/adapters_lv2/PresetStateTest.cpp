#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>

#include "LilvHost.h"
#include "Reference.h"
#include "adapters/lv2/LV2PortValues.h"
#include "common/TestSignal.h"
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
            const LV2PortValues portValues(*reference);
            for (int32_t p = 0; p < parameters; ++p)
                EXPECT_EQ(ports.values[symbols[static_cast<size_t>(p)]],
                          portValues.toPort(p, reference->getParameter(p)))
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
        instance.control("mix_pct") = 75.0f;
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
        instance.control("mix_pct") = 30.0f;
        instance.runOnce(64);
        const LV2Instance::StateValues before = instance.saveValues();
        EXPECT_NE(instance.restoreValues(c.values), LV2_STATE_SUCCESS);
        instance.runOnce(64);
        EXPECT_EQ(instance.saveValues(), before);
    }
}

namespace {

// The LV2 preset of a factory preset, as a host finds it (port values and state).
LilvState* factoryPresetState(Variant variant, const std::string& label) {
    LilvHost& host = LilvHost::get();
    LilvNodes* presets = lilv_plugin_get_related(host.plugin(variant), host.node(LV2_PRESETS__Preset));
    LilvState* found = nullptr;
    LILV_FOREACH(nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        lilv_world_load_resource(host.world(), preset);
        LilvState* state = lilv_state_new_from_world(host.world(), host.urids().mapFeature(), preset);
        if (state != nullptr && found == nullptr && label == lilv_state_get_label(state))
            found = state;
        else
            lilv_state_free(state);
    }
    lilv_nodes_free(presets);
    return found;
}

struct PortWrite {
    const char* symbol;
    float value;
};

// The chunk of the effect after a factory preset and then the given port writes.
std::vector<uint8_t> expectedChunk(int32_t preset, const std::vector<PortWrite>& writes,
                                   LV2Instance& instance) {
    ReferenceEffect reference;
    std::string name;
    const std::vector<uint8_t> chunk = reference.factoryPreset(preset, name);
    reference->loadState(chunk.data(), static_cast<int32_t>(chunk.size()));
    const LV2PortValues ports(*reference);
    const uint32_t firstControl = 3 * static_cast<uint32_t>(instance.channels());
    for (const PortWrite& write : writes) {
        const auto index = static_cast<int32_t>(instance.portIndex(write.symbol) - firstControl);
        // A port saying what the effect holds (the same step, say) leaves the stored value as it is.
        if (ports.toPort(index, reference->getParameter(index)) != write.value)
            reference->setParameter(index, ports.toNormalised(index, write.value), true);
    }
    return reference.chunk();
}

} // namespace

// What the host shows, what the plug-in plays and what it saves agree whatever the order of preset
// loads, restores and port writes: a value written after a restore counts even before the next
// run, while values left in the ports from before a restore do not override it.
TEST(LV2ControlPorts, WritesAfterARestoreCountAndOlderValuesDoNot) {
    constexpr int32_t kPreset = 4; // its Transformer 2 is Iron, its ratios 1.2:1
    ReferenceEffect reference;
    std::string label;
    const std::vector<uint8_t> presetChunk = reference.factoryPreset(kPreset, label);
    const LV2_URID chunkType = LilvHost::get().urids().map(LV2_ATOM__Chunk);
    const std::vector<PortWrite> changes = {{"discrete_ratio_1", 4.0f},
                                            {"mix_pct", 37.0f},
                                            {"transformer_2", 0.0f},
                                            {"sidechain_hp_freq_hz", 300.0f}};
    // Back to what the ports held before the preset (the defaults): only a host that set the
    // preset's port values shows that these were written.
    const std::vector<PortWrite> backToDefaults = {{"transformer_2", 2.0f}, {"mix_pct", 100.0f}};
    const std::vector<PortWrite> none;
    const std::vector<PortWrite> stale = {
        {"discrete_ratio_1", 4.0f}, {"mix_pct", 20.0f}, {"optical_gain_1", 3.0f}};

    struct Case {
        const char* name;
        const std::vector<PortWrite>& before; // written before the restore
        bool throughLilv;                     // the preset with its port values, else the state alone
        const std::vector<PortWrite>& after;  // written right after the restore
        bool runBeforeSave;
    };
    const Case cases[] = {
        {"preset then changes", none, true, changes, true},
        {"preset then changes, saved before any run", none, true, changes, false},
        {"preset then values set back", none, true, backToDefaults, true},
        {"state then changes", none, false, changes, true},
        {"state then changes, saved before any run", none, false, changes, false},
        {"stale ports, then the state", stale, false, none, true},
        {"stale ports, then the state, saved before any run", stale, false, none, false},
        {"stale ports, preset, then changes", stale, true, changes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LV2Instance instance(Variant::Stereo);
        instance.runOnce(64);
        for (const PortWrite& write : c.before)
            instance.control(write.symbol) = write.value;
        if (c.throughLilv) {
            LilvState* preset = factoryPresetState(Variant::Stereo, label);
            ASSERT_NE(preset, nullptr);
            instance.restoreState(preset);
            lilv_state_free(preset);
        } else {
            ASSERT_EQ(instance.restoreChunk(presetChunk.data(), presetChunk.size(), chunkType),
                      LV2_STATE_SUCCESS);
        }
        for (const PortWrite& write : c.after)
            instance.control(write.symbol) = write.value;
        if (c.runBeforeSave) instance.runOnce(64);

        const std::vector<uint8_t> expected = expectedChunk(kPreset, c.after, instance);
        EXPECT_EQ(instance.saveChunk(), expected) << "saved";
        instance.runOnce(64);
        EXPECT_EQ(instance.saveChunk(), expected) << "played";

        // A session saved now and reopened plays the same when the host set the restored values
        // on its ports; one that went on showing the values from before stores those, and gives
        // them back with the state.
        if (!c.throughLilv) continue;
        LilvState* session = instance.saveState();
        ASSERT_NE(session, nullptr);
        LV2Instance reopened(Variant::Stereo);
        reopened.restoreState(session);
        reopened.runOnce(64);
        EXPECT_EQ(reopened.saveChunk(), expected) << "reopened";
        lilv_state_free(session);
    }
}

// As a DAW does while it plays or exports: presets, immediate changes and saves on the main thread
// while another thread runs the plug-in. Nothing may break (the sanitizer build watches memory),
// and once the runs stop the plug-in holds the last preset with its changes.
TEST(LV2ControlPorts, PresetsChangesAndSavesWhileRunning) {
    constexpr int kRounds = 60;
    const std::vector<std::string> labels = {"Buss Heavy", "Buss Medium"};
    std::vector<LilvState*> presets;
    for (const std::string& label : labels) {
        presets.push_back(factoryPresetState(Variant::Stereo, label));
        ASSERT_NE(presets.back(), nullptr) << label;
    }
    LV2Instance instance(Variant::Stereo);
    std::atomic<bool> stop{false};
    std::atomic<int> runs{0};
    std::thread render([&] {
        while (!stop.load()) {
            instance.runPlugin(64);
            runs.fetch_add(1);
        }
    });
    std::vector<PortWrite> changes;
    for (int round = 0; round < kRounds; ++round) {
        instance.restoreState(presets[static_cast<size_t>(round) % presets.size()]);
        changes = {{"discrete_ratio_1", static_cast<float>(round % 6)},
                   {"mix_pct", static_cast<float>(10 + round)},
                   {"transformer_2", static_cast<float>(round % 3)}};
        for (const PortWrite& write : changes)
            instance.control(write.symbol) = write.value;
        LilvState* saved = instance.saveState();
        ASSERT_NE(saved, nullptr);
        lilv_state_free(saved);
        // Some runs between rounds, however busy the machine.
        const int seen = runs.load();
        while (runs.load() < seen + 2)
            std::this_thread::yield();
    }
    stop.store(true);
    render.join();
    instance.runOnce(64);

    ReferenceEffect reference;
    int32_t lastPreset = -1;
    for (int32_t p = 0; p < reference->getNumFactoryPresets(); ++p) {
        std::string name;
        reference.factoryPreset(p, name);
        if (name == labels[static_cast<size_t>(kRounds - 1) % labels.size()]) lastPreset = p;
    }
    ASSERT_GE(lastPreset, 0);
    EXPECT_EQ(instance.saveChunk(), expectedChunk(lastPreset, changes, instance));
    for (LilvState* preset : presets)
        lilv_state_free(preset);
}
