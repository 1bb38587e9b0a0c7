#include "framework/effect/TQEffectBase.h"

// The mapping's XML text form arrives with the XML reader; until then nothing is exported or imported.
bool TQEffectBase::loadMidiMapping(const char*) {
    return false;
}

int32_t TQEffectBase::saveMidiMapping(char*, int32_t) {
    return -1;
}
