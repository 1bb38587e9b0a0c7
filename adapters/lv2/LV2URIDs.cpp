/*
 * Maps every URI the plug-in uses to a URID through the host's map, all in the constructor's
 * initialiser list.
 */
#include "adapters/lv2/LV2URIDs.h"

#include "lv2/atom/atom.h"
#include "lv2/buf-size/buf-size.h"
#include "lv2/midi/midi.h"
#include "lv2/time/time.h"

// The map's handle and function are called twenty times with no null check, so both must be valid.
// A URID of 0, the map's answer when it cannot map, is stored as it is.
LV2URIDs::LV2URIDs(const LV2_URID_Map& map)
    : atomSequence(map.map(map.handle, LV2_ATOM__Sequence)), atomChunk(map.map(map.handle, LV2_ATOM__Chunk)),
      atomString(map.map(map.handle, LV2_ATOM__String)), atomObject(map.map(map.handle, LV2_ATOM__Object)),
      atomBlank(map.map(map.handle, LV2_ATOM__Blank)), atomFloat(map.map(map.handle, LV2_ATOM__Float)),
      atomDouble(map.map(map.handle, LV2_ATOM__Double)), atomInt(map.map(map.handle, LV2_ATOM__Int)),
      atomLong(map.map(map.handle, LV2_ATOM__Long)), atomFrameTime(map.map(map.handle, LV2_ATOM__frameTime)),
      midiEvent(map.map(map.handle, LV2_MIDI__MidiEvent)),
      timePosition(map.map(map.handle, LV2_TIME__Position)), timeSpeed(map.map(map.handle, LV2_TIME__speed)),
      timeBeatsPerMinute(map.map(map.handle, LV2_TIME__beatsPerMinute)),
      timeBar(map.map(map.handle, LV2_TIME__bar)), timeBarBeat(map.map(map.handle, LV2_TIME__barBeat)),
      timeBeatsPerBar(map.map(map.handle, LV2_TIME__beatsPerBar)),
      timeBeatUnit(map.map(map.handle, LV2_TIME__beatUnit)),
      maxBlockLength(map.map(map.handle, LV2_BUF_SIZE__maxBlockLength)),
      nominalBlockLength(map.map(map.handle, LV2_BUF_SIZE__nominalBlockLength)) {}
