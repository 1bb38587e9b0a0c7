/*
 * Checks how raw MIDI channel messages become effect events, the channel filter, and the path from
 * MusicDeviceMIDIEvent and MusicDeviceSysEx into a live unit, including MIDI learn of a controller
 * onto Mix.
 */
#include "HostFixture.h"
#include "framework/runner/TQMidiMessage.h"

TEST(Midi, MessagesBecomeEffectEvents) {
    struct Case {
        uint8_t status, data1, data2;
        int32_t type;
        int32_t note;
        float velocity, pressure, bend, controllerValue;
        int32_t controller;
    };
    // Seven-bit values scale by 1/127, so 100 gives about 0.787 and 127 gives exactly 1.
    const float k = 1.0f / 127.0f;
    // A note-on with velocity 0 counts as a note-off, and channel pressure takes its value from
    // data1. Pitch bend joins the bytes into 14 bits, low byte first: 64 high is 8192, giving 0; 0
    // gives -1 and 16383 gives 1. Masking to 7 bits turns 0xBC into 60 and 0xFF into 127, which
    // gives velocity 1.
    const Case cases[] = {
        {0x90, 60, 100, kTQMidiNoteOn, 60, 100 * k, 0, 0, 0, 0},
        {0x90, 60, 0, kTQMidiNoteOff, 60, 0, 0, 0, 0, 0},
        {0x80, 61, 64, kTQMidiNoteOff, 61, 64 * k, 0, 0, 0, 0},
        {0xA0, 62, 127, kTQMidiPolyPressure, 62, 0, 1.0f, 0, 0, 0},
        {0xB0, 7, 127, kTQMidiControlChange, 0, 0, 0, 0, 1.0f, 7},
        {0xD0, 90, 0, kTQMidiChannelPressure, 0, 0, 90 * k, 0, 0, 0},
        {0xE0, 0, 64, kTQMidiPitchBend, 0, 0, 0, 0.0f, 0, 0},
        {0xE0, 127, 127, kTQMidiPitchBend, 0, 0, 0, 1.0f, 0, 0},
        {0xE0, 0, 0, kTQMidiPitchBend, 0, 0, 0, -1.0f, 0, 0},
        // Data bytes are taken to 7 bits.
        {0x90, 0xBC, 0xFF, kTQMidiNoteOn, 60, 1.0f, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << int(c.status) << " " << int(c.data1) << " " << int(c.data2));
        TQMidiEvent event{};
        // The channel and the sample offset are passed apart from the status byte and must come
        // through unchanged in every case.
        ASSERT_TRUE(TQMidiEventFromMessage(c.status, 3, c.data1, c.data2, 17, event));
        EXPECT_EQ(event.type, c.type);
        EXPECT_EQ(event.channel, 3);
        EXPECT_EQ(event.sampleOffset, 17);
        EXPECT_EQ(event.note, c.note);
        EXPECT_FLOAT_EQ(event.velocity, c.velocity);
        EXPECT_FLOAT_EQ(event.pressure, c.pressure);
        EXPECT_FLOAT_EQ(event.pitchBend, c.bend);
        EXPECT_EQ(event.controller, c.controller);
        EXPECT_FLOAT_EQ(event.controllerValue, c.controllerValue);
    }
    TQMidiEvent event{};
    // Program change (0xC0) and system (0xF0) status bytes yield no event.
    EXPECT_FALSE(TQMidiEventFromMessage(0xC0, 0, 5, 0, 0, event));
    EXPECT_FALSE(TQMidiEventFromMessage(0xF0, 0, 5, 0, 0, event));
}

TEST(Midi, ChannelModeFilter) {
    // Mode 1 accepts unequal channel arguments, mode 0 accepts only equal ones, and modes 2 and -1
    // reject even equal ones.
    EXPECT_TRUE(TQMidiAcceptsChannel(1, 0, 4));
    EXPECT_TRUE(TQMidiAcceptsChannel(0, 3, 3));
    EXPECT_FALSE(TQMidiAcceptsChannel(0, 3, 4));
    EXPECT_FALSE(TQMidiAcceptsChannel(2, 3, 3));
    EXPECT_FALSE(TQMidiAcceptsChannel(-1, 0, 0));
}

TEST(Midi, HostMessagesReachTheEffect) {
    UnitInstance unit;
    // The product listens on every channel.
    ASSERT_EQ(MusicDeviceMIDIEvent(unit, 0x9B, 64, 0, 12), noErr);
    const TQMidiEvent* last = unit.effect()->getLastMidiEvent();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->type, kTQMidiNoteOff);
    EXPECT_EQ(last->channel, 11);
    EXPECT_EQ(last->note, 64);
    EXPECT_EQ(last->sampleOffset, 12);

    ASSERT_EQ(MusicDeviceMIDIEvent(unit, 0xE0, 127, 127, 0), noErr);
    EXPECT_FLOAT_EQ(unit.effect()->getLastMidiEvent()->pitchBend, 1.0f);
    // Program changes are not the effect's.
    ASSERT_EQ(MusicDeviceMIDIEvent(unit, 0xC0, 3, 0, 0), noErr);
    // The ignored program change leaves the pitch bend as the last event.
    EXPECT_EQ(unit.effect()->getLastMidiEvent()->type, kTQMidiPitchBend);

    // A controller mapped to Mix drives it through the host's automation.
    unit.effect()->setMidiLearn(true);
    // With learn on and Mix (26) being edited, the next controller, CC 20 at value 0, is mapped to
    // Mix.
    unit.effect()->beginEdit(26);
    ASSERT_EQ(MusicDeviceMIDIEvent(unit, 0xB0, 20, 0, 0), noErr);
    unit.effect()->setMidiLearn(false);
    ASSERT_EQ(unit.effect()->getMappedParameter(20), 26);
    // CC 20 at 127 scales to 1.0 and reaches Mix, as the host then reads it.
    ASSERT_EQ(MusicDeviceMIDIEvent(unit, 0xB0, 20, 127, 0), noErr);
    AudioUnitParameterValue mix = 0;
    ASSERT_EQ(AudioUnitGetParameter(unit, 26, kAudioUnitScope_Global, 0, &mix), noErr);
    EXPECT_FLOAT_EQ(mix, 1.0f);
}

TEST(Midi, SystemExclusiveOnlyWhileInitialised) {
    UnitInstance unit;
    const UInt8 message[] = {0xF0, 0x7D, 0x01, 0xF7};
    // Before AudioUnitInitialize the call fails with kAudioUnitErr_Uninitialized; the same bytes
    // pass afterwards.
    EXPECT_EQ(MusicDeviceSysEx(unit, message, sizeof message), kAudioUnitErr_Uninitialized);
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    EXPECT_EQ(MusicDeviceSysEx(unit, message, sizeof message), noErr);
}
