#pragma once

// Listener events on their way from any thread to the listeners' run loops. Posting never waits
// and never allocates, so the render thread may announce; a listener reads every event after the
// sequence it started at. When posting outruns a listener by a whole ring, it misses the oldest.

#include "sdk/audiounit/AudioUnitUtilities.h"

struct AUListenerBase;

namespace AudioUnitEventRing {

struct PostedEvent {
    AudioUnitEventType type = 0;
    // For a property change: unit, property id, scope and element.
    AudioUnitParameter parameter{};
    AudioUnitParameterValue value = 0.0f;
    bool hasValue = false;
    AUListenerBase* sender = nullptr;
    void* sendingObject = nullptr;
    // Only this listener hears it (property changes); null: every listener.
    AUListenerBase* target = nullptr;
    UInt64 hostTime = 0;
};

void post(const PostedEvent& event);
// The sequence the next post will get.
UInt64 nextSequence();
// The event at cursor, moving it on; false when nothing newer has been posted completely.
bool take(UInt64& cursor, PostedEvent& out);

} // namespace AudioUnitEventRing
