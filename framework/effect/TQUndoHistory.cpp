/*
 * Keeps a 32-slot ring of the effect's state chunks, each tagged with a recording sequence number.
 * recordSnapshot stores the present state in the current slot, advances, and invalidates the slot
 * ahead. Undo first stores the present state in the current slot, then loads the slot before; redo
 * loads the slot after only if the state has not changed since. Any recordSnapshot made while a
 * chunk is loading is ignored.
 */
#include "framework/effect/TQUndoHistory.h"

#include "framework/effect/TQEffectInterface.h"

TQUndoHistory::TQUndoHistory(TQEffectInterface* effect) : effect_(effect) {
    // Every slot starts as zeroed bytes of the present chunk size, still invalid.
    const int32_t size = effect_->saveState(nullptr, 0);
    for (Entry& entry : entries_)
        entry.bytes.assign(size > 0 ? static_cast<size_t>(size) : 0, 0);
}

std::vector<uint8_t> TQUndoHistory::takeSnapshot() {
    const int32_t size = effect_->saveState(nullptr, 0);
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    if (!bytes.empty()) {
        const int32_t written = effect_->saveState(bytes.data(), size);
        // A written count outside 1 to size leaves an empty snapshot.
        bytes.resize(written > 0 && written <= size ? static_cast<size_t>(written) : 0);
    }
    return bytes;
}

void TQUndoHistory::load(const std::vector<uint8_t>& bytes) {
    // The load must not record itself; cleared afterwards even when the effect refuses the chunk.
    skipNext_ = true;
    effect_->loadState(bytes.data(), static_cast<int32_t>(bytes.size()));
    skipNext_ = false;
}

void TQUndoHistory::recordSnapshot() {
    if (skipNext_) {
        skipNext_ = false;
        return;
    }
    std::vector<uint8_t> snapshot = takeSnapshot();
    // A state equal to the last recorded one adds no entry, so repeated calls without a change do
    // nothing.
    if (entries_[previous(current_)].bytes == snapshot) return;
    Entry& entry = entries_[current_];
    entry.bytes = std::move(snapshot);
    entry.valid = true;
    entry.sequence = nextSequence_++;
    current_ = next(current_);
    entries_[current_].valid = false;
}

bool TQUndoHistory::canUndo() const {
    const Entry& before = entries_[previous(current_)];
    const Entry& here = entries_[current_];
    return before.valid && (!here.valid || before.sequence < here.sequence);
}

bool TQUndoHistory::canRedo() const {
    const Entry& after = entries_[next(current_)];
    const Entry& here = entries_[current_];
    return here.valid && after.valid && after.sequence > here.sequence;
}

void TQUndoHistory::undo() {
    if (!canUndo()) return;
    Entry& here = entries_[current_];
    // A fresh sequence here makes this slot newer than the target, which redo's check requires to
    // come back.
    if (!here.valid) here.sequence = nextSequence_++;
    here.bytes = takeSnapshot();
    here.valid = true;
    const int32_t target = previous(current_);
    load(entries_[target].bytes);
    current_ = target;
}

void TQUndoHistory::redo() {
    if (!canRedo()) return;
    const int32_t target = next(current_);
    // Compares the present state with what undo stored in this slot.
    if (takeSnapshot() != entries_[current_].bytes) {
        // Something changed since the undo: the redo branch is gone.
        entries_[target].valid = false;
        return;
    }
    current_ = target;
    load(entries_[target].bytes);
}
