#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "framework/platform/TQMutex.h"

namespace TQHelpers {

// Moves a few host-side values towards targets set from another thread. The setter registers
// (destination, target) pairs in its own pending list and hands a copy over under the mutex; the
// stepper takes the copy with a try-lock, so stepping never waits. All storage is made up front.
template <typename T> class TQGenericInterpolator {
public:
    explicit TQGenericInterpolator(int32_t slots);
    virtual ~TQGenericInterpolator() = default;
    TQGenericInterpolator(const TQGenericInterpolator&) = delete;
    TQGenericInterpolator& operator=(const TQGenericInterpolator&) = delete;

    // Registers m pairs for the m consecutive values starting at first. More pairs than slots are
    // written straight to their destinations.
    virtual void setTargets(T* first, const T* values, int32_t m);
    virtual void setTarget(T* destination, T value) { setTargets(destination, &value, 1); }
    // Writes every pending target at once and empties all lists. Only while nothing sets or steps.
    virtual void flush();
    // Takes a handed-over list if the mutex is free right now.
    virtual void step();

    int32_t getSlotCount() const { return slots_; }

protected:
    struct SlotList {
        std::unique_ptr<T*[]> destinations;
        std::unique_ptr<T[]> targets;
    };

    void clearList(SlotList& list);
    SlotList& active() { return active_; }
    TQMutex& mutex() { return mutex_; }

private:
    int32_t slots_;
    SlotList pending_;
    SlotList staging_;
    SlotList active_;
    std::atomic<bool> stagingReady_{false};
    TQMutex mutex_;
    T dummy_{};
};

// The interpolator of doubles with a one-pole smoothing step.
class TQInterpolator : public TQGenericInterpolator<double> {
public:
    explicit TQInterpolator(int32_t slots) : TQGenericInterpolator<double>(slots) {}

    void step() override;
    void setCoefficient(double c) { coefficient_ = c; }
    double getCoefficient() const { return coefficient_; }

private:
    double coefficient_ = 1.0;
};

template <typename T>
TQGenericInterpolator<T>::TQGenericInterpolator(int32_t slots) : slots_(slots > 0 ? slots : 0) {
    for (SlotList* list : {&pending_, &staging_, &active_}) {
        list->destinations = std::make_unique<T*[]>(static_cast<size_t>(slots_));
        list->targets = std::make_unique<T[]>(static_cast<size_t>(slots_));
        clearList(*list);
    }
}

template <typename T> void TQGenericInterpolator<T>::clearList(SlotList& list) {
    for (int32_t i = 0; i < slots_; ++i) {
        list.destinations[i] = &dummy_;
        list.targets[i] = T{};
    }
}

template <typename T> void TQGenericInterpolator<T>::setTargets(T* first, const T* values, int32_t m) {
    if (first == nullptr || values == nullptr || m <= 0) return;
    if (m > slots_) {
        for (int32_t i = 0; i < m; ++i)
            first[i] = values[i];
        return;
    }
    T** destinations = pending_.destinations.get();
    T* targets = pending_.targets.get();
    for (int32_t i = 0; i < m; ++i) {
        T* destination = first + i;
        // The same destination again replaces its entry; otherwise the oldest entry goes.
        int32_t gap = 0;
        for (int32_t j = slots_ - 1; j >= 0; --j)
            if (destinations[j] == destination) {
                gap = j;
                break;
            }
        for (int32_t j = gap; j < slots_ - 1; ++j) {
            destinations[j] = destinations[j + 1];
            targets[j] = targets[j + 1];
        }
        destinations[slots_ - 1] = destination;
        targets[slots_ - 1] = values[i];
    }
    mutex_.lock();
    stagingReady_.store(false);
    for (int32_t i = 0; i < slots_; ++i) {
        staging_.destinations[i] = destinations[i];
        staging_.targets[i] = targets[i];
    }
    stagingReady_.store(true);
    mutex_.unlock();
}

template <typename T> void TQGenericInterpolator<T>::flush() {
    for (int32_t i = 0; i < slots_; ++i)
        *pending_.destinations[i] = pending_.targets[i];
    clearList(pending_);
    clearList(staging_);
    clearList(active_);
    dummy_ = T{};
    stagingReady_.store(false);
}

template <typename T> void TQGenericInterpolator<T>::step() {
    if (!stagingReady_.load() || !mutex_.tryLock()) return;
    std::swap(staging_.destinations, active_.destinations);
    std::swap(staging_.targets, active_.targets);
    stagingReady_.store(false);
    mutex_.unlock();
}

} // namespace TQHelpers
