#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// The close-view callbacks of the editor views open on one adapter, one per view: a view
// replaces or removes only its own, so a second view can neither lose its callback to the first
// nor leave the first's timer running against a freed effect. Main thread only.
class AUAdapterCloseViewCallbacks {
public:
    void install(const void* view, std::function<void()> callback) {
        remove(view);
        if (callback) entries_.emplace_back(view, std::move(callback));
    }
    void remove(const void* view) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [view](const Entry& entry) { return entry.first == view; }),
                       entries_.end());
    }
    bool contains(const void* view) const {
        return std::any_of(entries_.begin(), entries_.end(),
                           [view](const Entry& entry) { return entry.first == view; });
    }
    size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }
    // Calls each callback once and forgets them; the callbacks may remove entries meanwhile.
    void closeAll() {
        std::vector<Entry> pending;
        pending.swap(entries_);
        for (Entry& entry : pending)
            entry.second();
    }

private:
    using Entry = std::pair<const void*, std::function<void()>>;
    std::vector<Entry> entries_;
};
