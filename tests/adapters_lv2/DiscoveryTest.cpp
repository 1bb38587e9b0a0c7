/*
 * Checks what lilv discovers about the stereo and mono plug-ins and how they run. The first test
 * matches the port count and each port's class, direction, range, unit or scale points and
 * properties against LV2PortLayout and a reference effect's parameters. It then checks the
 * required and optional features and the single X11 UI. The second requires instantiation to fail
 * at rates of 4 kHz and 1 MHz. The third runs a bare instance with no features one frame at a time
 * and compares its output with the full host's render in one-frame blocks.
 */
#include <gtest/gtest.h>

#include "LilvHost.h"
#include "Reference.h"
#include "adapters/lv2/LV2PortLayout.h"
#include "adapters/lv2/LV2PortValues.h"
#include "common/TestSignal.h"
#include "lv2/core/lv2.h"
#include "lv2/ui/ui.h"
#include "lv2/units/units.h"

using LV2Identity::Variant;

namespace {

// A plug-in variant and its number of main channels.
struct VariantCase {
    Variant variant;
    int32_t channels;
};

const VariantCase kVariants[] = {{Variant::Stereo, 2}, {Variant::Mono, 1}};

} // namespace

TEST(LV2Discovery, BothPluginsWithTheirPortsInOrder) {
    LilvHost& host = LilvHost::get();
    ReferenceEffect effect;
    const uint32_t parameters = static_cast<uint32_t>(effect->getNumParameters());
    const uint32_t meters = static_cast<uint32_t>(effect->getNumOutputParameters());
    for (const VariantCase& c : kVariants) {
        SCOPED_TRACE(LV2Identity::variantName(c.variant));
        const LilvPlugin* plugin = host.plugin(c.variant);
        ASSERT_NE(plugin, nullptr);
        const auto channels = static_cast<uint32_t>(c.channels);
        // The ports of the first 31 parameters, the meters, the clip light and the MIDI input keep
        // their indices; the later parameters' ports and the latency follow.
        ASSERT_EQ(lilv_plugin_get_num_ports(plugin), 3 * channels + parameters + meters + 3);
        const LV2PortLayout layout(c.channels, static_cast<int32_t>(parameters),
                                   static_cast<int32_t>(meters));
        // The first meter follows the audio ports and the first 31 parameter ports: index 37 for
        // stereo, 34 for mono.
        EXPECT_EQ(layout.meter(0), 3 * channels + 31);
        EXPECT_TRUE(lilv_plugin_has_latency(plugin));
        EXPECT_EQ(lilv_plugin_get_latency_port_index(plugin), layout.latency());

        LilvNode* sideChain = host.node(LV2_CORE_PREFIX "isSideChain");
        LilvNode* input = host.node(LILV_URI_INPUT_PORT);
        LilvNode* audio = host.node(LILV_URI_AUDIO_PORT);
        LilvNode* control = host.node(LILV_URI_CONTROL_PORT);
        LilvNode* optionalPort = host.node(LV2_CORE__connectionOptional);
        for (uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin); ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            const bool isAudio = lilv_port_is_a(plugin, port, audio);
            const bool isInput = lilv_port_is_a(plugin, port, input);
            const LV2PortLayout::Port what = layout.at(i);
            // Audio ports come in three groups of `channels`: main inputs, side-chain inputs, then
            // outputs.
            if (i < 3 * channels) {
                EXPECT_TRUE(isAudio) << i;
                EXPECT_EQ(isInput, i < 2 * channels) << i;
                EXPECT_EQ(lilv_port_has_property(plugin, port, sideChain), i >= channels && i < 2 * channels)
                    << i;
            } else if (what.kind == LV2PortLayout::Kind::Control) {
                const auto index = what.number;
                EXPECT_EQ(layout.control(index), i);
                ASSERT_TRUE(lilv_port_is_a(plugin, port, control) && isInput) << i;
                LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
                lilv_port_get_range(plugin, port, &def, &min, &max);
                const int32_t steps = effect->getParameterSteps(index);
                const float defaultValue = effect->getParameterDefault(index);
                // Fewer than 2 steps is treated as a continuous control.
                if (steps < 2) {
                    // Continuous controls speak their unit, as the panel shows them.
                    const LV2PortValues values(*effect);
                    ASSERT_NE(values.plainRange(index), nullptr) << index;
                    EXPECT_FLOAT_EQ(lilv_node_as_float(min), values.minimum(index)) << index;
                    EXPECT_FLOAT_EQ(lilv_node_as_float(max), values.maximum(index)) << index;
                    // The parameter's default is converted into port units by toPort before it is
                    // compared.
                    EXPECT_FLOAT_EQ(lilv_node_as_float(def), values.toPort(index, defaultValue)) << index;
                    LilvNodes* units = lilv_port_get_value(plugin, port, host.node(LV2_UNITS__unit));
                    EXPECT_EQ(lilv_nodes_size(units), 1u) << index;
                    lilv_nodes_free(units);
                } else {
                    // Stepped ports run from 0 to steps - 1, with the default given as a step
                    // index and one scale point per step.
                    EXPECT_FLOAT_EQ(lilv_node_as_float(min), 0.0f) << index;
                    EXPECT_FLOAT_EQ(lilv_node_as_float(max), static_cast<float>(steps - 1)) << index;
                    EXPECT_FLOAT_EQ(lilv_node_as_float(def),
                                    static_cast<float>(effect->valueToStep(index, defaultValue)))
                        << index;
                    LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
                    EXPECT_EQ(lilv_scale_points_size(points), static_cast<unsigned>(steps)) << index;
                    lilv_scale_points_free(points);
                }
                // The range nodes belong to the caller and are freed for every control port.
                lilv_node_free(def);
                lilv_node_free(min);
                lilv_node_free(max);
            } else if (what.kind != LV2PortLayout::Kind::Midi) {
                // Meters, the clip light and the latency.
                EXPECT_TRUE(lilv_port_is_a(plugin, port, control) && !isInput) << i;
                EXPECT_TRUE(lilv_port_has_property(plugin, port, optionalPort)) << i;
            } else {
                // Hosts without MIDI (lilv's lv2apply, say) may leave it unconnected.
                EXPECT_TRUE(lilv_port_has_property(plugin, port, optionalPort));
                EXPECT_TRUE(lilv_port_is_a(plugin, port, host.node(LV2_ATOM__AtomPort)) && isInput);
                EXPECT_TRUE(lilv_port_supports_event(plugin, port,
                                                     host.node("http://lv2plug.in/ns/ext/midi#MidiEvent")));
            }
        }

        // Nothing is required (a host without a URID map, such as lilv's lv2apply, runs it too);
        // hard real time.
        LilvNodes* required = lilv_plugin_get_required_features(plugin);
        // No required features at all.
        EXPECT_EQ(lilv_nodes_size(required), 0u);
        lilv_nodes_free(required);
        LilvNodes* optional = lilv_plugin_get_optional_features(plugin);
        EXPECT_TRUE(lilv_nodes_contains(optional, host.node(LV2_CORE__hardRTCapable)));
        EXPECT_TRUE(lilv_nodes_contains(optional, host.node(LV2_URID__map)));
        lilv_nodes_free(optional);

        LilvUIs* uis = lilv_plugin_get_uis(plugin);
        // Exactly one UI, of the X11 kind.
        ASSERT_EQ(lilv_uis_size(uis), 1u);
        const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
        EXPECT_TRUE(lilv_ui_is_a(ui, host.node(LV2_UI__X11UI)));
        lilv_uis_free(uis);
    }
}

TEST(LV2Discovery, InstancesRefuseRatesOutsideTheEffectsRange) {
    // One rate below the effect's range and one above it.
    for (const double rate : {4000.0, 1.0e6}) {
        LV2Instance instance(Variant::Stereo, 512, rate);
        EXPECT_FALSE(instance.valid()) << rate;
    }
    LV2Instance mono(Variant::Mono, 512, 44100.0);
    EXPECT_TRUE(mono.valid());
}

// As lilv's lv2apply runs a plug-in: no features at all, only the audio and control ports
// connected, one frame per run. The sound is the same as with a full host's.
TEST(LV2Discovery, RunsInAHostWithoutFeatures) {
    LilvHost& host = LilvHost::get();
    const LilvPlugin* plugin = host.plugin(Variant::Stereo);
    LilvInstance* bare = lilv_plugin_instantiate(plugin, 48000.0, nullptr);
    ASSERT_NE(bare, nullptr);
    LV2Instance full(Variant::Stereo);
    const uint32_t ports = lilv_plugin_get_num_ports(plugin);
    std::vector<float> controls(ports, 0.0f);
    // Fills controls with each port's default value.
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, controls.data());
    float in[4] = {}, out[2] = {};
    // Connects by index for the stereo layout: ports 0–3 are the main and side-chain inputs, and
    // ports 4–5 the outputs. Every later port except the last reads its default, and the last gets
    // nullptr.
    for (uint32_t p = 0; p < ports; ++p) {
        if (p < 4)
            lilv_instance_connect_port(bare, p, &in[p]);
        else if (p < 6)
            lilv_instance_connect_port(bare, p, &out[p - 4]);
        else if (p + 1 < ports)
            lilv_instance_connect_port(bare, p, &controls[p]);
        else
            lilv_instance_connect_port(bare, p, nullptr);
    }
    lilv_instance_activate(bare);
    const Channels main = {testSignal(2000, 0, 0.9f), testSignal(2000, 1, 0.9f)};
    Channels fromBare(2, std::vector<float>(main[0].size()));
    for (size_t f = 0; f < main[0].size(); ++f) {
        // The side-chain inputs in[2] and in[3] stay zero throughout.
        in[0] = main[0][f];
        in[1] = main[1][f];
        lilv_instance_run(bare, 1);
        fromBare[0][f] = out[0];
        fromBare[1][f] = out[1];
    }
    lilv_instance_deactivate(bare);
    lilv_instance_free(bare);
    // The full host renders with no key and one-frame blocks, to match the bare run.
    EXPECT_EQ(fromBare, full.render(main, {}, {1}));
}
