/*
 * Joins the effect with MIDI input bound to the same unit, and by default does not process in
 * place.
 */
#pragma once

#include "sdk/audiounit/base/AUEffectBase.h"
#include "sdk/audiounit/base/AUMIDIBase.h"

// An effect that takes MIDI.
class AUMIDIEffectBase : public AUEffectBase, public AUMIDIBase {
public:
    explicit AUMIDIEffectBase(AudioComponentInstance inInstance, bool inProcessesInPlace = false)
        : AUEffectBase(inInstance, inProcessesInPlace), AUMIDIBase(*static_cast<AUBase*>(this)) {}
};
