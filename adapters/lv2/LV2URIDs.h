#pragma once

#include <cstdint>

#include "lv2/urid/urid.h"

// The URIDs the plug-in needs, mapped once at instantiation (the host's map may allocate and lock:
// never from run()).
struct LV2URIDs {
    explicit LV2URIDs(const LV2_URID_Map& map);

    LV2_URID atomSequence;
    LV2_URID atomChunk;
    LV2_URID atomString;
    LV2_URID atomObject;
    LV2_URID atomBlank;
    LV2_URID atomFloat;
    LV2_URID atomDouble;
    LV2_URID atomInt;
    LV2_URID atomLong;
    LV2_URID atomFrameTime;
    LV2_URID midiEvent;
    LV2_URID timePosition;
    LV2_URID timeSpeed;
    LV2_URID timeBeatsPerMinute;
    LV2_URID timeBar;
    LV2_URID timeBarBeat;
    LV2_URID timeBeatsPerBar;
    LV2_URID timeBeatUnit;
    LV2_URID maxBlockLength;
    LV2_URID nominalBlockLength;
};
