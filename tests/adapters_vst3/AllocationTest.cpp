#include <gtest/gtest.h>

#include <cmath>

#include "VST3TestHost.h"
#include "common/TestSignal.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "public.sdk/source/vst/hosting/eventlist.h"
#include "tools/rendercounters/RenderThreadCounters.h"

// The plug-in binary the SDK's module loader opens binds to this executable's counting functions:
// process() is shown to allocate nothing and never wait.

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(VST3Allocation, TheCountSeesThePluginBinary) {
    VST3Instance plugin;
    ASSERT_EQ(plugin.failure(), "");
    RenderThreadCounters::start();
    const std::vector<uint8_t> state = plugin.state();
    const RenderThreadCounters::Counts counts = RenderThreadCounters::stop();
    ASSERT_FALSE(state.empty());
    EXPECT_GT(counts.allocations, 0);
}

// Blocks with changing parameters (the bank among them), notes, transport and tempo through the
// process context, silent blocks, a zero-length call: not one allocation and not one call that can
// wait.
TEST(VST3Allocation, ProcessAllocatesNothingAndNeverWaits) {
    for (const int32_t channels : {2, 1}) {
        SCOPED_TRACE(channels);
        VST3Instance plugin({channels, channels, true, 512});
        ASSERT_EQ(plugin.failure(), "");
        EventList events(8);
        plugin.setEvents(&events);
        const Channels main(static_cast<size_t>(channels), testSignal(512, 0, 0.9f));
        plugin.loadInputs(main);
        // The host's own output queues take their memory in the first call.
        plugin.processLoaded(512);
        RenderThreadCounters::Counts total;
        for (int block = 0; block < 40; ++block) {
            plugin.queue(plugin.id(26), static_cast<double>(block % 10) / 10.0);
            plugin.queue(plugin.id(2), static_cast<double>(block % 6) / 5.0);
            plugin.queue(plugin.id(28), static_cast<double>((block / 8) % 4) / 3.0);
            events.clear();
            Event note{};
            note.type = block % 2 == 0 ? Event::kNoteOnEvent : Event::kNoteOffEvent;
            note.noteOn.pitch = 60;
            note.noteOn.velocity = 0.7f;
            events.addEvent(note);
            plugin.setPlaying(block % 5 != 0, 100.0 + block);
            const int32_t frames = block == 17 ? 0 : (block % 3 == 0 ? 512 : 200);
            if (block % 7 == 6)
                plugin.processSilence(0, true);
            else
                plugin.loadInputs(main);
            RenderThreadCounters::start();
            plugin.processLoaded(frames);
            const RenderThreadCounters::Counts counts = RenderThreadCounters::stop();
            total.allocations += counts.allocations;
            total.waits += counts.waits;
        }
        EXPECT_EQ(total.allocations, 0);
        EXPECT_EQ(total.waits, 0);
    }
}
