#pragma once

#include <cstdint>
#include <vector>

class TQEffectInterface;

// A ring of state-chunk snapshots for undo and redo.
class TQUndoHistory {
public:
    static constexpr int32_t kRingSize = 32;

    explicit TQUndoHistory(TQEffectInterface* effect);

    // Called before a change: keeps the present state unless it equals the previous entry.
    void recordSnapshot();
    void undo();
    void redo();

    bool canUndo() const;
    bool canRedo() const;
    int32_t getCurrentEntry() const { return current_; }

private:
    struct Entry {
        std::vector<uint8_t> bytes;
        bool valid = false;
        // Order in which entries were recorded; an undo may go back only to an entry older than the
        // one it leaves, so a wrapped ring never lands on a state from an unrelated later history.
        uint64_t sequence = 0;
    };

    std::vector<uint8_t> takeSnapshot();
    int32_t previous(int32_t entry) const { return (entry + kRingSize - 1) % kRingSize; }
    int32_t next(int32_t entry) const { return (entry + 1) % kRingSize; }
    void load(const std::vector<uint8_t>& bytes);

    TQEffectInterface* effect_;
    Entry entries_[kRingSize];
    int32_t current_ = 0;
    bool skipNext_ = false;
    uint64_t nextSequence_ = 1;
};
