/*
 * Exercises the two entry points a unit class gets: the component factory AUPlugInFactory and the
 * classic routine AUClassicEntry. Each test registers one or both entries and opens an instance
 * through the host API. Both entries are checked for the same results on open, parameter,
 * lifecycle and capability calls. Later tests call the classic routine directly with a hand-built
 * parameter block, and check how MIDI messages are split before they reach the unit.
 */
#include <gtest/gtest.h>

#include "TestUnits.h"
#include "sdk/audiounit/internal/ClassicParameters.h"

namespace {

// Pairs both entries of one RaisingUnit variant with the status its open is expected to return.
struct RaiseCase {
    AudioComponentFactoryFunction factory;
    ComponentRoutine classic;
    OSStatus status;
};

template <Raise kind> RaiseCase raiseCase(OSStatus status) {
    return {&AUPlugInFactory<RaisingUnit<kind>>::Create, &AUClassicEntry<RaisingUnit<kind>>, status};
}

} // namespace

// Whatever the open raises becomes the status of the call; the instance does not exist.
TEST(Entry, RaisedStatusesBecomeReturnValues) {
    // The expected statuses are kAudioUnitErr_InvalidElement for a raised status,
    // kAudio_MemFullError for out of memory, 42 and -7 for the two integer kinds, and -1 for
    // Raise::Other.
    const RaiseCase cases[] = {raiseCase<Raise::Status>(kAudioUnitErr_InvalidElement),
                               raiseCase<Raise::OutOfMemory>(kAudio_MemFullError),
                               raiseCase<Raise::Integer>(42), raiseCase<Raise::ShortInteger>(-7),
                               raiseCase<Raise::Other>(-1)};
    for (const RaiseCase& c : cases) {
        // Each case is opened through a fresh registration of both entries, so the two paths must
        // give the same status and leave the unit null.
        for (AudioComponent component : {registerV2(c.factory), registerClassic(c.classic)}) {
            AudioUnit unit = nullptr;
            EXPECT_EQ(AudioComponentInstanceNew(component, &unit), c.status);
            EXPECT_EQ(unit, nullptr);
        }
    }
}

TEST(Entry, BothEntriesDispatchTheSameOperations) {
    for (AudioComponent component : {registerV2(&AUPlugInFactory<PassThroughUnit>::Create),
                                     registerClassic(&AUClassicEntry<PassThroughUnit>)}) {
        UnitHandle unit(component);
        ASSERT_EQ(unit.status, noErr);
        // PassThroughUnit accepts parameter id 2 but refuses id 3. Scope 9 is refused with an
        // invalid-scope status.
        EXPECT_EQ(AudioUnitSetParameter(unit, 2, kAudioUnitScope_Global, 0, 0.5f, 0), noErr);
        AudioUnitParameterValue value = 0;
        EXPECT_EQ(AudioUnitGetParameter(unit, 2, kAudioUnitScope_Global, 0, &value), noErr);
        EXPECT_EQ(value, 0.5f);
        EXPECT_EQ(AudioUnitSetParameter(unit, 3, kAudioUnitScope_Global, 0, 0.5f, 0),
                  kAudioUnitErr_InvalidParameter);
        EXPECT_EQ(AudioUnitGetParameter(unit, 0, 9, 0, &value), kAudioUnitErr_InvalidScope);
        EXPECT_EQ(AudioUnitInitialize(unit), noErr);
        EXPECT_EQ(AudioUnitReset(unit, kAudioUnitScope_Global, 0), noErr);
        EXPECT_EQ(AudioUnitUninitialize(unit), noErr);
        // A unit without MIDI input does not offer the MIDI selectors.
        EXPECT_FALSE(AudioComponentInstanceCanDo(unit, kMusicDeviceMIDIEventSelect));
        // Sending the selector anyway fails with badComponentSelector, while render is still
        // offered.
        EXPECT_EQ(MusicDeviceMIDIEvent(unit, 0x90, 60, 100, 0), badComponentSelector);
        EXPECT_TRUE(AudioComponentInstanceCanDo(unit, kAudioUnitRenderSelect));
    }
}

TEST(Entry, ClassicVersionCanDoAndMissingInstance) {
    AudioComponent component = registerClassic(&AUClassicEntry<PassThroughUnit>);
    UnitHandle unit(component);
    ASSERT_EQ(unit.status, noErr);
    // The classic routine is driven directly, with the instance storage passed alongside the
    // block. params[0] carries the instance handle, and params[1] carries the selector asked about
    // under can-do.
    void* storage = GetComponentInstanceStorage(unit);
    ASSERT_NE(storage, nullptr);
    ClassicParameterBlock<1> block;
    block.params[0] = reinterpret_cast<long>(unit.unit);
    block.what = kComponentVersionSelect;
    EXPECT_EQ(AUClassicEntry<PassThroughUnit>(block.get(), storage), 0x00020304);
    block.what = kComponentCanDoSelect;
    block.params[1] = kAudioUnitGetPropertySelect;
    EXPECT_EQ(AUClassicEntry<PassThroughUnit>(block.get(), storage), 1);
    // An unknown selector reads as 0, not supported, under can-do, but as badComponentSelector
    // when it is dispatched itself.
    block.params[1] = 0x0155;
    EXPECT_EQ(AUClassicEntry<PassThroughUnit>(block.get(), storage), 0);
    block.what = 0x0155;
    EXPECT_EQ(AUClassicEntry<PassThroughUnit>(block.get(), storage), badComponentSelector);
    block.what = kAudioUnitInitializeSelect;
    // A missing storage pointer or a missing parameter block is answered with kAudio_ParamError
    // instead of being dispatched.
    EXPECT_EQ(AUClassicEntry<PassThroughUnit>(block.get(), nullptr), kAudio_ParamError);
    EXPECT_EQ(AUClassicEntry<PassThroughUnit>(nullptr, storage), kAudio_ParamError);
}

TEST(Entry, MidiIsSplitIntoStatusChannelAndData) {
    UnitHandle unit(registerV2(&AUPlugInFactory<MidiUnit>::Create));
    ASSERT_EQ(unit.status, noErr);
    MidiUnit::sEvents.clear();
    // 0x9A is a note-on with channel nibble A, so the unit sees status 0x90, channel 10, and the
    // data bytes and offset 5 unchanged. Likewise 0xE3 splits into status 0xE0 and channel 3.
    EXPECT_EQ(MusicDeviceMIDIEvent(unit, 0x9A, 60, 100, 5), noErr);
    EXPECT_EQ(MusicDeviceMIDIEvent(unit, 0xE3, 0, 64, 7), noErr);
    ASSERT_EQ(MidiUnit::sEvents.size(), 2u);
    EXPECT_EQ(MidiUnit::sEvents[0].status, 0x90);
    EXPECT_EQ(MidiUnit::sEvents[0].channel, 10);
    EXPECT_EQ(MidiUnit::sEvents[0].data1, 60);
    EXPECT_EQ(MidiUnit::sEvents[0].data2, 100);
    EXPECT_EQ(MidiUnit::sEvents[0].offset, 5u);
    EXPECT_EQ(MidiUnit::sEvents[1].status, 0xE0);
    EXPECT_EQ(MidiUnit::sEvents[1].channel, 3);
    const UInt8 sysex[] = {0xF0, 0x01, 0xF7};
    // System exclusive data is refused with kAudioUnitErr_Uninitialized until the unit is
    // initialised, and accepted afterwards.
    EXPECT_EQ(MusicDeviceSysEx(unit, sysex, sizeof sysex), kAudioUnitErr_Uninitialized);
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    EXPECT_EQ(MusicDeviceSysEx(unit, sysex, sizeof sysex), noErr);
}
