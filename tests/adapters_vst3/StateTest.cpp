/*
 * Checks that a VST3 state, as laid out by VST3StateCodec, carries its chunk, lock bytes and
 * controller map through setState and getState unchanged. It also checks that the restored map
 * answers the host's MIDI-mapping queries. Malformed states must be refused while the instance's
 * state bytes and parameter values stay exactly as they were.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../adapters_lv2/Reference.h"
#include "VST3TestHost.h"
#include "adapters/vst3/VST3StateCodec.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Normalised values of every writable parameter in controller order, so two instances compare
// value for value.
std::vector<double> values(VST3Instance& plugin) {
    std::vector<double> all;
    for (int32_t i = 0; i < plugin.controller()->getParameterCount(); ++i) {
        ParameterInfo info{};
        plugin.controller()->getParameterInfo(i, info);
        if ((info.flags & ParameterInfo::kIsReadOnly) == 0)
            all.push_back(plugin.controller()->getParamNormalized(info.id));
    }
    return all;
}

// A state worth restoring: values moved away from their defaults through the process queues.
std::vector<uint8_t> movedState(VST3Instance& plugin) {
    // Indices 1 to 24 move to the fraction of 0.29*i, e.g. i=4 gives 0.16. A 32-frame unflagged
    // silent call delivers them before the state is read.
    for (int32_t i = 1; i < 25; ++i)
        plugin.queue(plugin.id(i), std::fmod(0.29 * i, 1.0));
    plugin.processSilence(32, false);
    return plugin.state();
}

} // namespace

// What the state carries beside the chunk comes back: the locks, and the controller map, which the
// host then reads through its MIDI mapping.
TEST(VST3State, RoundTripKeepsValuesLocksAndControllers) {
    const RichState rich = richState();
    // The three parts are encoded into one state, so setState has to take in all of them.
    VST3StateCodec::Parts parts{rich.chunk, rich.locks, rich.map};
    VST3Instance target;
    ASSERT_EQ(target.failure(), "");
    ASSERT_EQ(target.setState(VST3StateCodec::encode(parts)), kResultOk);
    const std::vector<uint8_t> again = target.state();
    VST3StateCodec::Parts back;
    // Reading the state back and decoding it must give each part unchanged.
    ASSERT_TRUE(VST3StateCodec::decode(again.data(), again.size(), back));
    EXPECT_EQ(back.chunk, parts.chunk);
    EXPECT_EQ(back.locks, parts.locks);
    EXPECT_EQ(back.map, parts.map);

    // The controller must answer IMidiMapping. Controller 20 on bus 0, channel 0 must map to the
    // id of parameter index 26, and pitch bend to nothing.
    auto mapping = FUnknownPtr<IMidiMapping>(target.controller());
    ASSERT_TRUE(mapping);
    ParamID id = 0;
    ASSERT_EQ(mapping->getMidiControllerAssignment(0, 0, 20, id), kResultTrue);
    EXPECT_EQ(id, target.id(26));
    EXPECT_NE(mapping->getMidiControllerAssignment(0, 0, ControllerNumbers::kPitchBend, id), kResultTrue);

    // A second instance restored from the first plays the same values.
    VST3Instance copy;
    ASSERT_EQ(copy.setState(again), kResultOk);
    EXPECT_EQ(values(copy), values(target));
}

// Damaged, foreign and truncated states are refused, and the instance keeps what it had, bit for bit.
TEST(VST3State, DamagedStatesAreRefusedWithoutChange) {
    VST3Instance plugin;
    ASSERT_EQ(plugin.failure(), "");
    const std::vector<uint8_t> good = movedState(plugin);
    VST3StateCodec::Parts parts;
    ASSERT_TRUE(VST3StateCodec::decode(good.data(), good.size(), parts));

    // Raw cases damage bytes of the encoded good state where their names say. The re-encoded cases
    // keep the layout valid and damage only one part's content: a lock byte of 2, bits flipped in
    // every seventh chunk byte, half a chunk, or a map with an embedded terminator.
    std::vector<std::pair<const char*, std::vector<uint8_t>>> bad;
    bad.push_back({"empty", {}});
    bad.push_back({"foreign magic", [&] {
                       auto b = good;
                       b[0] = 'X';
                       return b;
                   }()});
    bad.push_back({"other version", [&] {
                       auto b = good;
                       b[4] = 2;
                       return b;
                   }()});
    bad.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 3)});
    bad.push_back({"trailing bytes", [&] {
                       auto b = good;
                       b.push_back(0);
                       return b;
                   }()});
    bad.push_back({"chunk size past the end", [&] {
                       auto b = good;
                       b[8] = 0xff;
                       b[9] = 0xff;
                       return b;
                   }()});
    bad.push_back({"lock byte 2", [&] {
                       auto p = parts;
                       p.locks[0] = 2;
                       return VST3StateCodec::encode(p);
                   }()});
    bad.push_back({"damaged chunk", [&] {
                       auto p = parts;
                       for (size_t i = 0; i < p.chunk.size(); i += 7)
                           p.chunk[i] ^= 0x5a;
                       return VST3StateCodec::encode(p);
                   }()});
    bad.push_back({"half a chunk", [&] {
                       auto p = parts;
                       p.chunk.resize(p.chunk.size() / 2);
                       return VST3StateCodec::encode(p);
                   }()});
    bad.push_back({"map that is not a map", [&] {
                       auto p = parts;
                       p.map = "<nonsense";
                       return VST3StateCodec::encode(p);
                   }()});
    bad.push_back({"terminator in the map", [&] {
                       auto p = parts;
                       p.map = std::string("a\0b", 3);
                       return VST3StateCodec::encode(p);
                   }()});

    // Each refusal is checked against both the state bytes and the parameter values of an
    // untouched instance. Afterwards the good state must still be taken and give the moved values.
    VST3Instance fresh;
    const std::vector<uint8_t> before = fresh.state();
    const std::vector<double> valuesBefore = values(fresh);
    for (const auto& [name, bytes] : bad) {
        SCOPED_TRACE(name);
        EXPECT_NE(fresh.setState(bytes), kResultOk);
        EXPECT_EQ(fresh.state(), before);
        EXPECT_EQ(values(fresh), valuesBefore);
    }
    EXPECT_EQ(fresh.setState(good), kResultOk);
    EXPECT_EQ(values(fresh), values(plugin));
}
