#include "sdk/audiounit/internal/AudioUnitEventRing.h"

#include <atomic>
#include <cstddef>

namespace AudioUnitEventRing {

namespace {

constexpr UInt64 kSlots = 4096;

// A slot's stamp is 2s + 1 while event s is written into it and 2s + 2 once it is complete. Every
// field is an atomic word, so a reader racing a writer a whole ring ahead reads a torn event
// without undefined behaviour and throws it away when the stamp has moved.
struct Slot {
    std::atomic<UInt64> stamp{0};
    std::atomic<AudioUnitEventType> type{0};
    std::atomic<AudioUnit> unit{nullptr};
    std::atomic<UInt32> id{0};
    std::atomic<AudioUnitScope> scope{0};
    std::atomic<AudioUnitElement> element{0};
    std::atomic<AudioUnitParameterValue> value{0.0f};
    std::atomic<bool> hasValue{false};
    std::atomic<AUListenerBase*> sender{nullptr};
    std::atomic<void*> sendingObject{nullptr};
    std::atomic<AUListenerBase*> target{nullptr};
    std::atomic<UInt64> hostTime{0};
};

struct Ring {
    std::atomic<UInt64> next{0};
    Slot slots[kSlots];
};

Ring& ring() {
    static Ring* instance = new Ring();
    return *instance;
}

constexpr auto kRelaxed = std::memory_order_relaxed;

} // namespace

void post(const PostedEvent& event) {
    Ring& r = ring();
    const UInt64 sequence = r.next.fetch_add(1);
    Slot& slot = r.slots[sequence % kSlots];
    UInt64 previous = slot.stamp.load(std::memory_order_acquire);
    // A writer a whole ring late, or one still busy with the slot, gives its event up.
    if ((previous & 1) != 0 || previous >= 2 * sequence + 1 ||
        !slot.stamp.compare_exchange_strong(previous, 2 * sequence + 1, std::memory_order_acquire))
        return;
    slot.type.store(event.type, kRelaxed);
    slot.unit.store(event.parameter.mAudioUnit, kRelaxed);
    slot.id.store(event.parameter.mParameterID, kRelaxed);
    slot.scope.store(event.parameter.mScope, kRelaxed);
    slot.element.store(event.parameter.mElement, kRelaxed);
    slot.value.store(event.value, kRelaxed);
    slot.hasValue.store(event.hasValue, kRelaxed);
    slot.sender.store(event.sender, kRelaxed);
    slot.sendingObject.store(event.sendingObject, kRelaxed);
    slot.target.store(event.target, kRelaxed);
    slot.hostTime.store(event.hostTime, kRelaxed);
    slot.stamp.store(2 * sequence + 2, std::memory_order_release);
}

UInt64 nextSequence() {
    return ring().next.load();
}

bool take(UInt64& cursor, PostedEvent& out) {
    Ring& r = ring();
    for (;;) {
        const UInt64 next = r.next.load();
        if (cursor >= next) return false;
        // Events a whole ring old are gone.
        if (next - cursor > kSlots) cursor = next - kSlots;
        Slot& slot = r.slots[cursor % kSlots];
        const UInt64 complete = 2 * cursor + 2;
        const UInt64 before = slot.stamp.load(std::memory_order_acquire);
        // Not written yet (or still being written): later events wait behind it, in order, unless
        // half a ring has passed it by (its writer gave it up).
        if (before < complete) {
            if (next - cursor < kSlots / 2) return false;
            ++cursor;
            continue;
        }
        if (before == complete) {
            // Each read acquires, so that the second look at the stamp comes after all of them (a
            // fence would do the same, but the thread sanitizer cannot follow fences).
            constexpr auto kAcquire = std::memory_order_acquire;
            out.type = slot.type.load(kAcquire);
            out.parameter = {slot.unit.load(kAcquire), slot.id.load(kAcquire), slot.scope.load(kAcquire),
                             slot.element.load(kAcquire)};
            out.value = slot.value.load(kAcquire);
            out.hasValue = slot.hasValue.load(kAcquire);
            out.sender = slot.sender.load(kAcquire);
            out.sendingObject = slot.sendingObject.load(kAcquire);
            out.target = slot.target.load(kAcquire);
            out.hostTime = slot.hostTime.load(kAcquire);
            const bool intact = slot.stamp.load(kRelaxed) == complete;
            ++cursor;
            if (intact) return true;
            continue;
        }
        // Overwritten by a newer event: this one is lost.
        ++cursor;
    }
}

} // namespace AudioUnitEventRing
