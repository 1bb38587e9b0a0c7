#pragma once

#include <vector>

#include "audiounit/UnitProperties.h"
#include "sdk/audiounit/AudioUnit.h"
#include "sdk/audiounit/base/AUMIDIEffectBase.h"
#include "sdk/audiounit/base/AUPlugInDispatch.h"

// An effect without processing of its own (the base passes its input through), with three
// indexed global parameters and, optionally, a list of channel pairs.
class PassThroughUnit : public AUEffectBase {
public:
    explicit PassThroughUnit(AudioComponentInstance instance, bool inPlace = false);
    OSStatus Version() override { return 0x00020304; }
    UInt32 SupportedNumChannels(const AUChannelInfo** outInfo) override;

    // The channel pairs every new instance publishes (none: equal counts).
    static std::vector<AUChannelInfo> sChannelPairs;
};

class InPlaceUnit : public PassThroughUnit {
public:
    explicit InPlaceUnit(AudioComponentInstance instance) : PassThroughUnit(instance, true) {}
};

// Records the MIDI events it is handed.
class MidiUnit : public AUMIDIEffectBase {
public:
    struct Event {
        UInt8 status, channel, data1, data2;
        UInt32 offset;
    };
    explicit MidiUnit(AudioComponentInstance instance) : AUMIDIEffectBase(instance) {}
    static std::vector<Event> sEvents;

protected:
    OSStatus HandleMIDIEvent(UInt8 status, UInt8 channel, UInt8 data1, UInt8 data2, UInt32 offset) override {
        sEvents.push_back({status, channel, data1, data2, offset});
        return noErr;
    }
};

// Raises during the post-construction step.
enum class Raise { Status, OutOfMemory, Integer, ShortInteger, Other };
template <Raise kind> class RaisingUnit : public AUEffectBase {
public:
    explicit RaisingUnit(AudioComponentInstance instance) : AUEffectBase(instance) {}
    void PostConstructor() override;
};

// In-process components; each call registers a new one with a fresh subtype.
AudioComponent registerV2(AudioComponentFactoryFunction factory, const char* name = "test");
AudioComponent registerClassic(ComponentRoutine entry, const char* name = "test classic");

struct UnitHandle {
    explicit UnitHandle(AudioComponent component);
    ~UnitHandle();
    UnitHandle(const UnitHandle&) = delete;
    UnitHandle& operator=(const UnitHandle&) = delete;
    operator AudioUnit() const { return unit; }
    AudioUnit unit = nullptr;
    OSStatus status = noErr;
};
